/*
 * Runs one cannon's cycle between working and broken on a countdown and the IsDestroyed flag.
 * Repair fills the countdown from the global settings, Update drains it, and once it is spent
 * Update breaks the cannon unless the tutorial holds that back.
 */
#include "game/economy/SnowCannon.h"

#include "engine/time/Time.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/SnowCannonsController.h"
#include "game/tutorial/TutorialController.h"

namespace slopeside {

eng::Vec3 SnowCannon::MoneyTextSpawnPosition() const {
    if (const eng::SceneObject* l = moneyTextSpawnLocator.Get()) return l->transform().position();
    return transform().position();
}

void SnowCannon::Repair() {
    IsDestroyed = false;
    DurabilityTimeProcess = GlobalSettingsController::Settings().snowCannonDurabilityTime;
    if (eng::ParticleSystem* p = repairEffect.Get()) p->Play();
    if (eng::ParticleSystem* p = destroyedParticles.Get()) p->Stop();
}

void SnowCannon::SetAsDestroyed() {
    // Also ends the countdown of a cannon broken while still working; with time left, Update would
    // start the snow effect again.
    DurabilityTimeProcess = 0.0f;
    IsDestroyed = true;
    if (eng::ParticleSystem* p = snowParticles.Get()) p->Stop();
    if (eng::ParticleSystem* p = destroyedParticles.Get()) p->Play();
}

void SnowCannon::Update() {
    const SnowCannonsController* controller = SnowCannonsController::Instance();
    if (!controller || !controller->IsInit) return;
    if (DurabilityTimeProcess > 0.0f) {
        // Repair does not start the snow effect; this check does, on the first update with time
        // left.
        if (eng::ParticleSystem* p = snowParticles.Get(); p && !p->isPlaying()) p->Play();
        DurabilityTimeProcess -= eng::Time::deltaTime();
        return;
    }
    if (IsDestroyed) return;
    // Cannons break only once the tutorial has taught the repair; a scene without a tutorial
    // has nothing left to teach.
    const TutorialController* tutorial = TutorialController::Instance();
    if (!tutorial || tutorial->IsStepCompleted(TutorialStepType::RepairSnowCannons)) SetAsDestroyed();
}

}  // namespace slopeside
