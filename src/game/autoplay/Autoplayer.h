#pragma once
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/economy/SectionType.h"

namespace slopeside {

class GameHost;
}  // namespace slopeside
namespace eng {
class World;
}
namespace slopeside {
class SectionBase;

// None: nobody plays (the resort runs on its own); Greedy: see Autoplayer.
enum class AutoplayPolicy { None, Greedy };
// "none" or "greedy"; throws std::invalid_argument for anything else.
AutoplayPolicy ParseAutoplayPolicy(const std::string& name);

// One thing the player can buy: a button of a panel, with the price the panel shows and the
// earnings per second the purchase is expected to add.
struct AutoplayOption {
    enum class Kind {
        BuySection,
        Profit,
        Stands,
        Processing,
        StandProcessing,  // one park entrance stand's processing level
        LiftSpeed,
        LiftSlots,
        ToiToiQueue,
        ParkingSpaces,
        ParkingAdvertising,
    };
    Kind kind = Kind::BuySection;
    eng::Ref<SectionBase> section;  // none for the parking
    int standIndex = 0;
    double price = 0.0;
    double gain = 0.0;  // money per second
    int level = 0;      // the level it buys (none for a section)
};

struct AutoplayPurchase {
    double t = 0.0;  // game seconds
    std::string what;
    double price = 0.0;
};

// A headless player that plays as a person does: every purchase opens its panel with a tap on
// the section, the parking or the office, presses the panel's button through the pointer's
// checks and closes the panel, so it spends exactly what the panels let a player spend; and
// it taps broken snow cannons. It decides from the controllers' figures.
//
// The greedy policy buys the next section of the build order as soon as it can afford it.
// Otherwise, of the affordable upgrades, it takes the one that adds the most earnings per
// second per unit of money, provided that the upgrade pays for itself before the money for
// the next goal (the next section, or the next resort once every section is owned) would
// have been saved without it; else it keeps saving. Earnings are estimated from what the
// player can watch: the money coming in, the clients served and waiting at each section, and
// the cars that find the parking full. It decides once per game second, so a run depends on
// the game clock only.
class Autoplayer {
public:
    explicit Autoplayer(AutoplayPolicy policy);

    // Acts when a decision is due by the game clock; call after every frame.
    void Update();
    // Steps the game for `gameSeconds`, acting after every frame; `onSecond` is called once
    // per game second (after the decision of that second) and ends the play early by
    // returning false.
    void Play(GameHost& host, double gameSeconds, const std::function<bool()>& onSecond = {});

    // What could be bought now, with prices and estimated gains (affordable or not).
    std::vector<AutoplayOption> Options() const;
    // What an option buys, in words ("Automat profit level 5"): the purchase list's entry.
    static std::string Label(const AutoplayOption& option);
    // The next section of the build order that is not owned, or none.
    SectionBase* NextSection() const;

    // Writes every tap and press from now on as a play script (times in game seconds from
    // `origin`), so that the game can be played again without the autoplayer.
    void RecordTo(std::ostream* out, double origin) {
        record_ = out;
        recordOrigin_ = origin;
    }

    const std::vector<AutoplayPurchase>& Purchases() const { return purchases_; }
    int CannonRepairs() const { return cannonRepairs_; }
    double CannonRewards() const { return cannonRewards_; }
    // Money earned per second over the last observation window.
    double ObservedIncomeRate() const;

    // Seconds of observation behind the estimates: two cycles of the snow cannons, whose
    // rewards come in lumps, so that the income rate never reads a stretch between them.
    static constexpr double WindowSeconds = 360.0;

private:
    struct Sample {
        double t = 0.0;
        double earned = 0.0;
        long carsSpawned = 0;
        long carsDroveThrough = 0;
        long liftRides = 0;
        std::map<SectionType, long> served;
        std::map<SectionType, double> waitingPerStand;  // clients waiting per stand in use
    };
    void Act();
    void Observe();
    void RepairCannons();
    bool Buy(const AutoplayOption& option);
    // Rates over the observation window (0 without two samples).
    double Rate(double Sample::*field) const;
    double Rate(long Sample::*field) const;
    double ServedRate(SectionType type) const;
    double Saturation(SectionType type) const;
    // Money per second that cannon repairs bring per unit of the resort's estimated earning rate.
    double CannonIncomePerEstimatedRate() const;

    bool Tap(eng::World& world, const std::string& name);
    bool Press(const eng::World& world, const std::string& path);
    // The panel a button path starts with (a root canvas by name), kept once found.
    eng::SceneObject* Panel(const eng::World& world, const std::string& name);

    AutoplayPolicy policy_;
    std::ostream* record_ = nullptr;
    double recordOrigin_ = 0.0;
    double nextDecision_ = 0.0;
    std::deque<Sample> samples_;
    std::vector<AutoplayPurchase> purchases_;
    int cannonRepairs_ = 0;
    double cannonRewards_ = 0.0;
    std::map<std::string, eng::Ref<eng::SceneObject>> panels_;
};

}  // namespace slopeside
