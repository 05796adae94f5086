#pragma once
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// The advertisement campaign that doubles all profit while its bonus time runs. This holds
// the bonus time the economy reads; the campaign's timers, rewards and saving come with its
// own work.
class AdCampaignController : public MonoSingleton<AdCampaignController> {
public:
    float CurrentBonusTimeLeft = 0.0f;
    double GetCampaignProfitBonusMultiplier() const { return CurrentBonusTimeLeft > 0.0f ? 2.0 : 1.0; }
};

}  // namespace slopeside
