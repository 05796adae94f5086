#include "game/autoplay/PacingTracker.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "game/autoplay/Autoplayer.h"
#include "game/foundation/GameController.h"
#include "game/foundation/LevelController.h"

namespace slopeside {
namespace {
constexpr double FirstHour = 3600.0;
}

PacingTracker::PacingTracker(const Autoplayer& player) : player_(player) {
    start_ = eng::Time::time();
    now_ = start_;
    if (const GameController* g = GameController::Instance()) startEarned_ = g->TotalEarnedMoney;
}

void PacingTracker::Sample() {
    now_ = eng::Time::time();
    const double t = now_ - start_;
    const GameController* g = GameController::Instance();
    if (!figures_.firstIncome && g && g->TotalEarnedMoney > startEarned_) figures_.firstIncome = t;
    if (!figures_.allSectionsBought && !player_.NextSection()) figures_.allSectionsBought = t;
    if (!figures_.nextResortMoney && g)
        if (const LevelController* levels = LevelController::Instance())
            if (const LevelData* next = levels->GetNextLevelData(); next && g->HasMoney(next->upgradePrice))
                figures_.nextResortMoney = t;
}

bool PacingTracker::Done() const {
    return figures_.firstIncome && figures_.allSectionsBought && figures_.nextResortMoney && now_ - start_ >= FirstHour;
}

PacingFigures PacingTracker::Figures() const {
    PacingFigures f = figures_;
    const double hourEnd = std::min(now_, start_ + FirstHour);
    double last = start_;
    double longest = 0.0;
    for (const AutoplayPurchase& p : player_.Purchases()) {
        if (p.t < start_) continue;
        if (p.t > hourEnd) break;
        longest = std::max(longest, p.t - last);
        last = p.t;
    }
    f.longestPurchaseGap = std::max(longest, hourEnd - last);
    return f;
}

}  // namespace slopeside
