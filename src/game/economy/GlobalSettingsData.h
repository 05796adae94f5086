/*
 * Holds tuning values shared by the whole game as plain fields that Reflect exposes by name. The
 * initialisers matter at run time too: GlobalSettingsController::Settings hands out a
 * default-built object when no asset is set.
 */
#pragma once
#include "engine/content/DataAsset.h"

namespace slopeside {

// Game-wide tuning values.
class GlobalSettingsData : public eng::DataAsset {
public:
    float animatorCrossFadeDuration = 0.2f;
    double slalomSectionBonusMultiplier = 2.0;
    float maxWaitInQueueTime = 3600.0f;
    float offlineViewMinimumTime = 60.0f;
    float offlineAdBonusMultiplier = 2.0f;
    float offlineBonusMultiplier = 0.5f;
    float offlineDiamondsBonusMultiplier = 3.0f;
    int offlineDiamondsCost = 20;
    // Autoplayer::WindowSeconds is a separate constant of 360, two cycles of 180 s, so a change
    // here needs a matching change there.
    float snowCannonDurabilityTime = 180.0f;
    double snowCannonSecondsReward = 30.0;
    int adCampaignDiamondsReward = 35;
    int rateGameDiamondsReward = 30;
    double earningsPerSecondMultiplier = 0.25;
    float rateGameButtonShowTime = 150.0f;
    float tutorialTimeScaleSpeedUp = 6.0f;

    // A field has to be listed here to be reachable by name; one left out keeps its initialiser.
    // The strings are separate from the member names, so renaming a member does not rename its
    // entry.
    template <class V> void Reflect(V& v) {
        v("animatorCrossFadeDuration", animatorCrossFadeDuration);
        v("slalomSectionBonusMultiplier", slalomSectionBonusMultiplier);
        v("maxWaitInQueueTime", maxWaitInQueueTime);
        v("offlineViewMinimumTime", offlineViewMinimumTime);
        v("offlineAdBonusMultiplier", offlineAdBonusMultiplier);
        v("offlineBonusMultiplier", offlineBonusMultiplier);
        v("offlineDiamondsBonusMultiplier", offlineDiamondsBonusMultiplier);
        v("offlineDiamondsCost", offlineDiamondsCost);
        v("snowCannonDurabilityTime", snowCannonDurabilityTime);
        v("snowCannonSecondsReward", snowCannonSecondsReward);
        v("adCampaignDiamondsReward", adCampaignDiamondsReward);
        v("rateGameDiamondsReward", rateGameDiamondsReward);
        v("earningsPerSecondMultiplier", earningsPerSecondMultiplier);
        v("rateGameButtonShowTime", rateGameButtonShowTime);
        v("tutorialTimeScaleSpeedUp", tutorialTimeScaleSpeedUp);
    }
};

}  // namespace slopeside
