#include "game/ui/WorldTap.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/Camera.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/RaycastInputController.h"
#include "game/economy/Parking.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionType.h"
#include "game/economy/SnowCannon.h"
#include "game/foundation/ClickableObjective.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/ui/CanvasController.h"

namespace slopeside {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const char* ObjectiveName(ClickableObjective::ObjectiveType t) {
    switch (t) {
        case ClickableObjective::ObjectiveType::Office: return "Office";
        case ClickableObjective::ObjectiveType::Slalom: return "Slalom";
        default: return "";
    }
}

// Where a player taps the object: the middle of its tap box, else its position.
eng::Vec3 TapPoint(const eng::SceneObject& o) {
    if (const auto* box = o.GetComponent<eng::BoxCollider>()) return box->transform().TransformPoint(box->center);
    return o.transform().position();
}

// The tap of a player: the camera first scrolls the object into the middle of the screen when
// it is not well inside it, then the world input takes a tap at the object's screen point: the
// camera ray finds what is there and raises its click. Without a camera or a world input
// (content that has neither) the object's click is raised as it is.
template <class Raise>
WorldTapResult Deliver(const eng::SceneObject& o, Raise raise) {
    eng::Camera* cam = eng::Camera::Main();
    RaycastInputController* input = RaycastInputController::Instance();
    if (!cam || !input) {
        raise();
        return WorldTapResult::Raised;
    }
    const eng::Vec3 at = TapPoint(o);
    eng::Vec3 v = cam->WorldToViewportPoint(at);
    if (v.x < 0.1f || v.x > 0.9f || v.y < 0.1f || v.y > 0.9f) {
        if (CameraController* rig = CameraController::Instance()) {
            CameraController::TriggeredLimit limit;
            rig->transform().SetPosition(rig->Clamp(rig->RigPositionCentring(at), limit));
        }
    }
    const eng::Vec3 s = cam->WorldToScreenPoint(at);
    input->OnTap(eng::TapGesture{eng::Vec2(s.x, s.y)});
    return WorldTapResult::Raised;
}

}  // namespace

WorldTapResult TapWorldObject(eng::World& world, const std::string& name) {
    const auto blocked = [] {
        const CanvasController* cc = CanvasController::Instance();
        return cc && cc->IsAnyViewActive();
    };
    for (ClickableObjective* o : world.FindAll<ClickableObjective>())
        if (SameName(name, ObjectiveName(o->type)) || SameName(name, o->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            return Deliver(o->gameObject(), [o] {
                EventsController::TriggerEvent(RaycastInputControllerEvent::OtherClickableObjectiveClicked, o);
            });
        }
    for (SectionBase* s : world.FindAll<SectionBase>())
        if (SameName(name, SectionTypeName(s->Type())) || SameName(name, s->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            return Deliver(s->gameObject(), [s] {
                EventsController::TriggerEvent(RaycastInputControllerEvent::SectionClicked, s);
            });
        }
    for (Parking* p : world.FindAll<Parking>())
        if (SameName(name, "Parking") || SameName(name, p->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            return Deliver(p->gameObject(), [p] {
                EventsController::TriggerEvent(RaycastInputControllerEvent::ParkingClicked, p);
            });
        }
    for (SnowCannon* c : world.FindAll<SnowCannon>())
        if (SameName(name, c->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            return Deliver(c->gameObject(), [c] {
                EventsController::TriggerEvent(RaycastInputControllerEvent::SnowCannonClicked, c);
            });
        }
    return WorldTapResult::NotFound;
}

std::vector<std::string> TappableNames(const eng::World& world) {
    std::vector<std::string> out;
    for (const ClickableObjective* o : world.FindAll<ClickableObjective>()) {
        const std::string n = ObjectiveName(o->type);
        out.push_back(n.empty() ? o->gameObject().name() : n);
    }
    for (const SectionBase* s : world.FindAll<SectionBase>()) {
        const std::string n = SectionTypeName(s->Type());
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);  // the slalom is both
    }
    if (!world.FindAll<Parking>().empty()) out.emplace_back("Parking");
    for (const SnowCannon* c : world.FindAll<SnowCannon>()) out.push_back(c->gameObject().name());
    return out;
}

}  // namespace slopeside
