/*
 * Measures how an autoplayed game is paced by polling the game clock, the money and the
 * autoplayer's purchases. Sample fixes the first-time figures the moment they come true and
 * extends the longest stretch in which nothing was affordable. Figures copies those and works out
 * the purchase gap afresh from the purchase list, up to the time of the last Sample. The reported
 * times count from the tracker's construction.
 */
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
    lastAffordable_ = start_;
    if (const GameController* g = GameController::Instance()) startEarned_ = g->TotalEarnedMoney;
}

void PacingTracker::Sample() {
    now_ = eng::Time::time();
    const double t = now_ - start_;
    const GameController* g = GameController::Instance();
    if (!figures_.firstIncome && g && g->TotalEarnedMoney > startEarned_) figures_.firstIncome = t;
    // Past the first hour this figure is frozen, and the options are no longer worked out.
    if (t <= FirstHour && g) {
        // What the player bought since the last sample was affordable then.
        bool affordable = player_.Purchases().size() > purchasesSeen_;
        purchasesSeen_ = player_.Purchases().size();
        for (const AutoplayOption& o : player_.Options())
            if (g->HasMoney(o.price)) affordable = true;
        // With money last sufficient at 100 s and still too short at 130 s, the stretch is 30 s,
        // beginning at 100 s.
        if (affordable) {
            lastAffordable_ = now_;
        } else if (now_ - lastAffordable_ > figures_.longestUnaffordable) {
            figures_.longestUnaffordable = now_ - lastAffordable_;
            figures_.longestUnaffordableFrom = lastAffordable_ - start_;
        }
    }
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
    f.longestPurchaseGap = 0.0;
    const double hourEnd = std::min(now_, start_ + FirstHour);
    double last = start_;
    const auto stretch = [&](double end) {
        if (end - last > f.longestPurchaseGap) {
            f.longestPurchaseGap = end - last;
            f.longestPurchaseGapFrom = last - start_;
        }
        last = end;
    };
    for (const AutoplayPurchase& p : player_.Purchases()) {
        if (p.t < start_) continue;
        // Stopping here relies on the purchases being listed in time order.
        if (p.t > hourEnd) break;
        stretch(p.t);
    }
    // Closes the stretch still open: purchases at 100 s and 400 s, read at 900 s, give stretches
    // of 100, 300 and 500 s, so 500 s from 400 s is reported.
    stretch(hourEnd);
    return f;
}

}  // namespace slopeside
