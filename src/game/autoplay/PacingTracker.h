#pragma once
#include <cstddef>
#include <optional>

namespace slopeside {

class Autoplayer;

// The four figures that say whether a resort is paced well for a player starting a new game,
// in game seconds since the tracker started:
// - when the first money came in;
// - the longest stretch of the first hour during which the player could afford nothing
//   (neither the next section nor any upgrade);
// - when every section of the resort was owned;
// - when the wallet first held the money the next resort asks for.
struct PacingFigures {
    std::optional<double> firstIncome;
    double longestUnaffordable = 0.0;
    double longestUnaffordableFrom = 0.0;  // when that stretch began
    // For information: the longest stretch of the first hour without a purchase (the start and
    // the end of the hour count as ends of a stretch); a player who saves makes it longer.
    double longestPurchaseGap = 0.0;
    double longestPurchaseGapFrom = 0.0;
    std::optional<double> allSectionsBought;
    std::optional<double> nextResortMoney;

    // The ranges a resort is tuned for.
    static constexpr double FirstIncomeMax = 60.0;
    static constexpr double UnaffordableMax = 180.0;
    static constexpr double AllSectionsMin = 2 * 3600.0, AllSectionsMax = 5 * 3600.0;
    static constexpr double NextResortMin = 3 * 3600.0, NextResortMax = 8 * 3600.0;

    bool FirstIncomeInRange() const { return firstIncome && *firstIncome <= FirstIncomeMax; }
    bool AffordableInRange() const { return longestUnaffordable <= UnaffordableMax; }
    bool AllSectionsInRange() const {
        return allSectionsBought && *allSectionsBought >= AllSectionsMin && *allSectionsBought <= AllSectionsMax;
    }
    bool NextResortInRange() const {
        return nextResortMoney && *nextResortMoney >= NextResortMin && *nextResortMoney <= NextResortMax;
    }
    bool AllInRange() const { return FirstIncomeInRange() && AffordableInRange() && AllSectionsInRange() && NextResortInRange(); }
};

// Follows a game played by an autoplayer; call Sample once per game second.
class PacingTracker {
public:
    explicit PacingTracker(const Autoplayer& player);
    void Sample();
    // Every figure is known: nothing more to wait for.
    bool Done() const;
    // The figures so far; the purchase gap counts the stretch since the last purchase too.
    PacingFigures Figures() const;

private:
    const Autoplayer& player_;
    double start_ = 0.0;
    double startEarned_ = 0.0;
    double now_ = 0.0;
    double lastAffordable_ = 0.0;
    size_t purchasesSeen_ = 0;
    PacingFigures figures_;
};

}  // namespace slopeside
