/*
 * Turns a screen tap into one click event. While the component is enabled a tap listener feeds
 * OnTap, which drops taps when gestures are locked or a blocking view is open, casts a camera ray
 * for the nearest clickable, applies the tutorial's restriction and then picks the event by the
 * clickable's class.
 */
#include "game/foundation/RaycastInputController.h"

#include "engine/anim/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/economy/Parking.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SnowCannon.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/InputController.h"
#include "game/foundation/RaycastUtil.h"
#include "game/tutorial/TutorialController.h"

namespace slopeside {

namespace {

// The tutorial counts as completed once its last step is; a game without one has none to do.
bool TutorialCompleted() {
    const TutorialController* t = TutorialController::Instance();
    return !t || t->IsStepCompleted(TutorialStepType::UnlockTechnologies);
}

}  // namespace

void RaycastInputController::OnEnable() {
    eng::InputSystem& input = eng::Input::Install(world());
    // An id of 0 means no listener is held, so enabling again does not register a second one.
    if (tapListener_ == 0) tapListener_ = input.AddTapListener([this](const eng::TapGesture& g) { OnTap(g); });
}

void RaycastInputController::OnDisable() {
    if (eng::InputSystem* input = eng::InputSystem::Find(world())) input->RemoveListener(tapListener_);
    tapListener_ = 0;
}

// The listener captures this component, so it must not outlive it.
void RaycastInputController::OnDestroy() { OnDisable(); }

IClickable* RaycastInputController::ClickableAt(const eng::Vec2& screenPoint) const {
    const eng::Camera* cam = eng::Camera::Main();
    if (!cam) return nullptr;
    const eng::RaycastHit hit = RaycastUtil::GetCameraRaycastHit(*cam, screenPoint, LayerMask);
    // The hit object is searched before its parents, so the closest clickable wins. A collider on
    // a child part still reaches a clickable higher up.
    for (eng::SceneObject* o = hit.gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components())
            if (auto* clickable = dynamic_cast<IClickable*>(c.get())) return clickable;
    }
    return nullptr;
}

void RaycastInputController::OnTap(const eng::TapGesture& g) {
    if (LockGestures || IsBlockingViewOpen()) return;
    IClickable* tapped = ClickableAt(g.position);
    // The target is not null here, so a tap on nothing is dropped too. Once the tutorial is
    // completed, a target that is still set has no effect.
    if (!TutorialCompleted() && CurrentActiveRaycastTutorialTarget) {
        if (tapped != CurrentActiveRaycastTutorialTarget) return;
    } else if (!tapped) {
        return;
    }
    // The first matching class decides, and a clickable of none of these classes raises nothing.
    // Payload matches types exactly, so a listener must ask for SectionBase* even when the section
    // is of a derived class.
    if (auto* section = dynamic_cast<SectionBase*>(tapped))
        EventsController::TriggerEvent(RaycastInputControllerEvent::SectionClicked, section);
    else if (auto* parking = dynamic_cast<Parking*>(tapped))
        EventsController::TriggerEvent(RaycastInputControllerEvent::ParkingClicked, parking);
    else if (auto* cannon = dynamic_cast<SnowCannon*>(tapped))
        EventsController::TriggerEvent(RaycastInputControllerEvent::SnowCannonClicked, cannon);
    else if (auto* objective = dynamic_cast<ClickableObjective*>(tapped))
        EventsController::TriggerEvent(RaycastInputControllerEvent::OtherClickableObjectiveClicked, objective);
}

}  // namespace slopeside
