#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

class SnowCannon;

// Finds the level's snow cannons, repairs them all when the level starts (cannons are not
// saved) and handles taps: a broken cannon is repaired at once and pays a reward worth some
// seconds of the resort's earnings.
class SnowCannonsController : public MonoSingleton<SnowCannonsController> {
public:
    std::vector<eng::Ref<SnowCannon>> snowCannons;
    bool IsInit = false;

    void OnEnable() override;
    void OnDisable() override;

    double GetSnowCannonMoneyReward() const;
    static float GetEpicUpgradeBonusMultiplier();
    // The broken cannon nearest to `from`, or none.
    SnowCannon* GetNearestSnowCannon(const eng::Vec3& from) const;
    bool IsAllSnowCannonsRepaired() const;
    void DestroyAllSnowCannons();

private:
    void OnEverythingLoaded(const Payload&);
    void OnSnowCannonClicked(const Payload& p);
};

}  // namespace slopeside
