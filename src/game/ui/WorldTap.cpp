#include "game/ui/WorldTap.h"

#include <algorithm>
#include <cctype>

#include "engine/core/World.h"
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

}  // namespace

WorldTapResult TapWorldObject(eng::World& world, const std::string& name) {
    const auto blocked = [] {
        const CanvasController* cc = CanvasController::Instance();
        return cc && cc->IsAnyViewActive();
    };
    for (ClickableObjective* o : world.FindAll<ClickableObjective>())
        if (SameName(name, ObjectiveName(o->type)) || SameName(name, o->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            EventsController::TriggerEvent(RaycastInputControllerEvent::OtherClickableObjectiveClicked, o);
            return WorldTapResult::Raised;
        }
    for (SectionBase* s : world.FindAll<SectionBase>())
        if (SameName(name, SectionTypeName(s->Type())) || SameName(name, s->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            EventsController::TriggerEvent(RaycastInputControllerEvent::SectionClicked, s);
            return WorldTapResult::Raised;
        }
    for (Parking* p : world.FindAll<Parking>())
        if (SameName(name, "Parking") || SameName(name, p->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            EventsController::TriggerEvent(RaycastInputControllerEvent::ParkingClicked, p);
            return WorldTapResult::Raised;
        }
    for (SnowCannon* c : world.FindAll<SnowCannon>())
        if (SameName(name, c->gameObject().name())) {
            if (blocked()) return WorldTapResult::Blocked;
            EventsController::TriggerEvent(RaycastInputControllerEvent::SnowCannonClicked, c);
            return WorldTapResult::Raised;
        }
    return WorldTapResult::NotFound;
}

std::vector<std::string> TappableNames(const eng::World& world) {
    std::vector<std::string> out;
    for (const ClickableObjective* o : world.FindAll<ClickableObjective>()) {
        const std::string n = ObjectiveName(o->type);
        out.push_back(n.empty() ? o->gameObject().name() : n);
    }
    for (const SectionBase* s : world.FindAll<SectionBase>()) out.emplace_back(SectionTypeName(s->Type()));
    if (!world.FindAll<Parking>().empty()) out.emplace_back("Parking");
    for (const SnowCannon* c : world.FindAll<SnowCannon>()) out.push_back(c->gameObject().name());
    return out;
}

}  // namespace slopeside
