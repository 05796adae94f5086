#pragma once
#include <algorithm>
#include <vector>

#include "game/foundation/MonoSingleton.h"

namespace slopeside {

enum class TutorialStepType {
    None = 0,
    Welcome = 1,
    WaitForFirstClient = 4,
    FollowClientGoToEntrance = 8,
    FollowClientUseSnowLift = 12,
    FollowClientUseAutomat = 16,
    ParkEntranceUpgrade = 20,
    SnowLiftUpgrade = 24,
    AutomatUpgrade = 28,
    ParkingUpgrade = 32,
    RepairSnowCannons = 36,
    VipForFree = 37,
    BuySkiRental = 40,
    ShowBoughtSkiRentalStep = 41,
    RateGame = 44,
    ShowBoughtObservationTower = 45,
    ShowBoughtJacuzziLevel2 = 46,
    UnlockTechnologies = 47,
};

// The scripted tutorial. This holds the completed steps and the first-client flag that the
// economy reads; the steps themselves, saving and the locks come with the tutorial's own work.
class TutorialController : public MonoSingleton<TutorialController> {
public:
    std::vector<TutorialStepType> completedSteps;
    bool IsFirstClientAtEntrance = true;

    bool IsStepCompleted(TutorialStepType type) const {
        return std::find(completedSteps.begin(), completedSteps.end(), type) != completedSteps.end();
    }
};

}  // namespace slopeside
