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
    if (const auto* box = o.GetComponent<eng::BoxCollider>()) return box->transform().TransformPoint(box->center());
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

// The first object of each kind carrying the tapped name, in the order World::FindAll visits
// (scenes in load order, then the process-lifetime set; active objects only).
struct WorldTapTargets {
    ClickableObjective* objective = nullptr;
    SectionBase* section = nullptr;
    Parking* parking = nullptr;
    SnowCannon* cannon = nullptr;
};

// One walk for all kinds. A clickable objective is taken first, so the walk ends at the first
// one that matches.
bool FindWorldTapTargets(const eng::SceneObject& o, const std::string& name, WorldTapTargets& found) {
    if (!o.activeInHierarchy()) return false;
    for (const auto& c : o.components()) {
        eng::Component* comp = c.get();
        if (auto* objective = eng::CachedCast<ClickableObjective>(comp)) {
            if (SameName(name, ObjectiveName(objective->type)) || SameName(name, o.name())) {
                found.objective = objective;
                return true;
            }
        }
        if (found.section && found.parking && found.cannon) continue;
        if (auto* section = eng::CachedCast<SectionBase>(comp); section && !found.section) {
            if (SameName(name, SectionTypeName(section->Type())) || SameName(name, o.name())) found.section = section;
        }
        if (auto* parking = eng::CachedCast<Parking>(comp); parking && !found.parking) {
            if (SameName(name, "Parking") || SameName(name, o.name())) found.parking = parking;
        }
        if (auto* cannon = eng::CachedCast<SnowCannon>(comp); cannon && !found.cannon) {
            if (SameName(name, o.name())) found.cannon = cannon;
        }
    }
    for (const auto& child : o.children())
        if (FindWorldTapTargets(*child, name, found)) return true;
    return false;
}

WorldTapTargets FindWorldTapTargets(eng::World& world, const std::string& name) {
    // Through the world's per-type indexes first: tappable objects are few among the world's
    // many objects, and their names are nearly always unique. Only when some kind has several
    // objects of the name does the hierarchy order decide, through a walk.
    WorldTapTargets found;
    bool several = false;
    const auto take = [&several](auto*& slot, auto& candidate) {
        several = several || slot;
        slot = &candidate;
    };
    world.ForEachActive<ClickableObjective>([&](ClickableObjective& o) {
        if (SameName(name, ObjectiveName(o.type)) || SameName(name, o.gameObject().name())) take(found.objective, o);
    });
    if (!found.objective) {
        world.ForEachActive<SectionBase>([&](SectionBase& s) {
            if (SameName(name, SectionTypeName(s.Type())) || SameName(name, s.gameObject().name())) take(found.section, s);
        });
        world.ForEachActive<Parking>([&](Parking& p) {
            if (SameName(name, "Parking") || SameName(name, p.gameObject().name())) take(found.parking, p);
        });
        world.ForEachActive<SnowCannon>([&](SnowCannon& c) {
            if (SameName(name, c.gameObject().name())) take(found.cannon, c);
        });
    }
    if (!several) return found;
    found = {};
    for (const auto& scene : world.loadedScenes())
        for (const auto& root : scene->rootObjects())
            if (FindWorldTapTargets(*root, name, found)) return found;
    for (const auto& root : world.persistentScene().rootObjects())
        if (FindWorldTapTargets(*root, name, found)) return found;
    return found;
}

}  // namespace

WorldTapResult TapWorldObject(eng::World& world, const std::string& name) {
    const WorldTapTargets found = FindWorldTapTargets(world, name);
    const eng::SceneObject* target = found.objective ? &found.objective->gameObject()
                                     : found.section ? &found.section->gameObject()
                                     : found.parking ? &found.parking->gameObject()
                                     : found.cannon  ? &found.cannon->gameObject()
                                                     : nullptr;
    if (!target) return WorldTapResult::NotFound;
    if (const CanvasController* cc = CanvasController::Instance(); cc && cc->IsAnyViewActive()) return WorldTapResult::Blocked;
    if (ClickableObjective* o = found.objective)
        return Deliver(*target, [o] { EventsController::TriggerEvent(RaycastInputControllerEvent::OtherClickableObjectiveClicked, o); });
    if (SectionBase* s = found.section)
        return Deliver(*target, [s] { EventsController::TriggerEvent(RaycastInputControllerEvent::SectionClicked, s); });
    if (Parking* p = found.parking)
        return Deliver(*target, [p] { EventsController::TriggerEvent(RaycastInputControllerEvent::ParkingClicked, p); });
    SnowCannon* c = found.cannon;
    return Deliver(*target, [c] { EventsController::TriggerEvent(RaycastInputControllerEvent::SnowCannonClicked, c); });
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
