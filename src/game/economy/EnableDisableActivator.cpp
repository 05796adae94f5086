/*
 * Switches one list of objects off on enabling and another list on at disabling. The lists are
 * independent: an object hidden here comes back only if it is in objectsToEnable too.
 */
#include "game/economy/EnableDisableActivator.h"

namespace slopeside {

void EnableDisableActivator::Awake() {
    if (!unparentOnStart) return;
    for (auto* list : {&objectsToDisable, &objectsToEnable})
        for (const auto& ref : *list)
            if (eng::SceneObject* o = ref.Get()) o->SetParent(nullptr, true);
}

void EnableDisableActivator::OnEnable() {
    if (!IsActive) return;
    for (const auto& ref : objectsToDisable)
        if (eng::SceneObject* o = ref.Get()) o->SetActive(false);
}

void EnableDisableActivator::OnDisable() {
    if (!IsActive) return;
    for (const auto& ref : objectsToEnable)
        if (eng::SceneObject* o = ref.Get()) o->SetActive(true);
}

}  // namespace slopeside
