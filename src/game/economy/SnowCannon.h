#pragma once
#include "game/foundation/IClickable.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Renderer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace slopeside {

// A snow cannon beside the slopes: works for the durability time after a repair, then breaks
// (once the tutorial has taught the repair) and shows its broken effect until tapped.
class SnowCannon : public eng::Component, public IClickable {
public:
    eng::Ref<eng::ParticleSystem> destroyedParticles;
    eng::Ref<eng::ParticleSystem> snowParticles;
    eng::Ref<eng::ParticleSystem> repairEffect;
    eng::Ref<eng::SceneObject> moneyTextSpawnLocator;
    eng::Ref<eng::Renderer> cannonMeshRenderer;

    float DurabilityTimeProcess = 0.0f;
    bool IsDestroyed = false;

    template <class V> void Reflect(V& v) {
        v("destroyedParticles", destroyedParticles);
        v("snowParticles", snowParticles);
        v("repairEffect", repairEffect);
        v("moneyTextSpawnLocator", moneyTextSpawnLocator);
        v("cannonMeshRenderer", cannonMeshRenderer);
    }

    // Where the reward text is shown (the cannon itself without a locator).
    eng::Vec3 MoneyTextSpawnPosition() const;

    void Repair();
    void SetAsDestroyed();
    void Update() override;
};

}  // namespace slopeside
