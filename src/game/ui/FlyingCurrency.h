#pragma once
#include <functional>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Sprites flying along a cubic Bézier curve into a counter: each taken from the pool, popped
// in, shaken, flown to the destination after its turn, then faded and given back; every
// landing calls back with its share of the amount.
class CubicBezierTween : public eng::Component {
public:
    const eng::Template* spriteTemplate = nullptr;
    eng::Ref<eng::SceneObject> destinationTransform;
    eng::Ref<eng::SceneObject> curveTransform;
    eng::Ref<eng::SceneObject> defaultSpawnPoint;
    float spawnFrequency = 0.1f;
    float duration = 1.0f;
    float randomRangeRadius = 1.0f;
    std::vector<eng::Ref<eng::ParticleSystem>> startParticles;
    std::vector<eng::Ref<eng::ParticleSystem>> destroyParticles;
    eng::Vec3 shakeRotation{0, 0, 45};

    template <class V> void Reflect(V& v) {
        v.Required("spriteTemplate", spriteTemplate);
        v.Required("destinationTransform", destinationTransform);
        v.Required("curveTransform", curveTransform);
        v.Required("defaultSpawnPoint", defaultSpawnPoint);
        v("spawnFrequency", spawnFrequency);
        v("duration", duration);
        v("randomRangeRadius", randomRangeRadius);
        v("startParticles", startParticles);
        v("destroyParticles", destroyParticles);
        v("shakeRotation", shakeRotation);
    }

    void Play(double count, int spritesCount, const eng::Vec3& startPoint, std::function<void(double)> onEveryOneCompleted);
    void Play(double count, int spritesCount, std::function<void(double)> onEveryOneCompleted);
    // Sprites started and not yet landed.
    int inFlight() const { return inFlight_; }

private:
    int inFlight_ = 0;
};

// Rewards shown as coins or diamonds flying into the top bar. The wallet is credited at once
// when the reward is granted (a flight cut short loses nothing); the flight only holds back
// the shown counter, which rises by each landing sprite's share.
class FlyingCurrencyView : public MonoSingleton<FlyingCurrencyView> {
public:
    eng::Ref<CubicBezierTween> moneyBezierTween;
    eng::Ref<CubicBezierTween> diamondBezierTween;
    template <class V> void Reflect(V& v) {
        v("moneyBezierTween", moneyBezierTween);
        v("diamondBezierTween", diamondBezierTween);
    }

    void AddMoneyWithTween(double moneyCount, int spriteCount);
    // At most one sprite per whole diamond.
    void AddDiamondWithTween(double diamondCount, int spriteCount);
    void LateUpdate() override;

    // Credited but not yet landed: the top bar shows the wallet minus these.
    static double PendingMoney();
    static double PendingDiamonds();

private:
    double pendingMoney_ = 0.0;
    double pendingDiamonds_ = 0.0;
};

}  // namespace slopeside
