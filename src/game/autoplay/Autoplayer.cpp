#include "game/autoplay/Autoplayer.h"

#include "game/ui/Script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"
#include "game/GameHost.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/Parking.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionsController.h"
#include "game/economy/SnowCannon.h"
#include "game/economy/SnowCannonsController.h"
#include "game/economy/UpgradeOffer.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/foundation/LevelController.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/ui/WorldTap.h"

namespace slopeside {
namespace {

// Saturation follows upgrades quickly: it is read over the last half minute only, so that a
// stand just opened is seen to drain its queue before the next one is considered.
constexpr double SaturationSeconds = 30.0;

std::string Name(const SectionBase& s) { return SectionTypeName(s.Type()); }

// Ratio of the profit at the next level to the profit now (base profit and milestones).
double ProfitStep(const SectionBase& s) {
    const UpgradeProfitData* curve = s.Curves().profit;
    const IProfitableSection* p = s.AsProfitable();
    if (!curve || !p) return 1.0;
    const int l = p->ProfitLevel;
    const double now = curve->GetProfitByLevel(l) * curve->GetBonusMultiplierByLevel(l);
    const double next = curve->GetProfitByLevel(l + 1) * curve->GetBonusMultiplierByLevel(l + 1);
    return now > 0.0 ? next / now : 1.0;
}

// Ratio of the service time at the next processing level to the time now.
double ProcessingStep(const SectionBase& s, int level) {
    const UpgradeProcessingData* curve = s.Curves().processing;
    if (!curve) return 1.0;
    const double now = curve->GetProcessingTime(level);
    return now > 0.0 ? curve->GetProcessingTime(level + 1) / now : 1.0;
}

double PerSecond(float seconds) { return seconds > 0.01f ? 1.0 / static_cast<double>(seconds) : 0.0; }

// Surface places the parking opens at its next spaces level (underground places from level 9).
int PlacesAtNextLevel(const ParkingController& pc, const Parking& p) {
    if (p.Level + 1 > 8) return 6 * (p.Level + 1) - 48 - pc.GetUndergroundParkingSlots();
    const auto& levels = p.Levels();
    if (p.Level >= static_cast<int>(levels.size())) return 0;
    const ParkingLevel* next = levels[static_cast<size_t>(p.Level)].Get();
    return next ? static_cast<int>(next->gameObject().GetComponentsInChildren<ParkingSlot>(true).size()) : 0;
}

}  // namespace

AutoplayPolicy ParseAutoplayPolicy(const std::string& name) {
    if (name == "none") return AutoplayPolicy::None;
    if (name == "greedy") return AutoplayPolicy::Greedy;
    throw std::invalid_argument("unknown policy '" + name + "' (none or greedy)");
}

Autoplayer::Autoplayer(AutoplayPolicy policy) : policy_(policy) {}

void Autoplayer::Update() {
    if (eng::Time::time() + 1e-9 < nextDecision_) return;
    nextDecision_ = std::floor(eng::Time::time()) + 1.0;
    Act();
}

void Autoplayer::Play(GameHost& host, double gameSeconds, const std::function<bool()>& onSecond) {
    const double slack = static_cast<double>(host.options().frameTime) * 1e-3;
    const double end = eng::Time::time() + gameSeconds;
    double nextSecond = std::floor(eng::Time::time()) + 1.0;
    while (eng::Time::time() < end - slack) {
        host.Step();
        Update();
        if (onSecond && eng::Time::time() + 1e-9 >= nextSecond) {
            nextSecond = std::floor(eng::Time::time()) + 1.0;
            if (!onSecond()) return;
        }
    }
}

// ------------------------------------------------------------------------- observation

void Autoplayer::Observe() {
    Sample s;
    s.t = eng::Time::time();
    if (const GameController* g = GameController::Instance()) s.earned = g->TotalEarnedMoney;
    if (const CarsController* cars = CarsController::Instance()) {
        s.carsSpawned = cars->spawnedCars;
        s.carsDroveThrough = cars->droveThrough;
    }
    if (const ClientsController* clients = ClientsController::Instance()) {
        s.liftRides = clients->liftRides;
        for (const auto& [type, stats] : clients->services) s.served[type] = stats.served;
    }
    if (const SectionsController* sc = SectionsController::Instance())
        for (const auto& ref : sc->Sections) {
            const SectionBase* section = ref.Get();
            const IProgressableSection* p = section ? section->AsProgressable() : nullptr;
            if (!p || !section->IsBought) continue;
            const int stands = std::min<int>(p->StandsInUse(), static_cast<int>(p->ProgressableObjectives.size()));
            if (stands <= 0) continue;
            int waiting = 0;
            for (int i = 0; i < stands; ++i)
                if (const ProgressableObjective* o = p->ProgressableObjectives[static_cast<size_t>(i)].Get())
                    waiting += std::max(0, o->ClientsCount() - (o->IsBusy() ? 1 : 0));
            s.waitingPerStand[section->Type()] += static_cast<double>(waiting) / stands;
        }
    samples_.push_back(std::move(s));
    while (samples_.size() > 2 && samples_.front().t < samples_.back().t - WindowSeconds) samples_.pop_front();
}

double Autoplayer::Rate(double Sample::*field) const {
    if (samples_.size() < 2) return 0.0;
    const double dt = samples_.back().t - samples_.front().t;
    return dt > 0.0 ? (samples_.back().*field - samples_.front().*field) / dt : 0.0;
}

double Autoplayer::Rate(long Sample::*field) const {
    if (samples_.size() < 2) return 0.0;
    const double dt = samples_.back().t - samples_.front().t;
    return dt > 0.0 ? static_cast<double>(samples_.back().*field - samples_.front().*field) / dt : 0.0;
}

double Autoplayer::ObservedIncomeRate() const { return Rate(&Sample::earned); }

double Autoplayer::CannonIncomePerEstimatedRate() const {
    const SnowCannonsController* cannons = SnowCannonsController::Instance();
    if (!cannons || cannonRepairs_ == 0) return 0.0;  // cannons that never break pay nothing
    const GlobalSettingsData& settings = GlobalSettingsController::Settings();
    // Each cannon is repaired at the first decision after it breaks: half a second late on average.
    const double cycle = static_cast<double>(settings.snowCannonDurabilityTime) + 0.5;
    return static_cast<double>(cannons->snowCannons.size()) / cycle * settings.snowCannonSecondsReward *
           static_cast<double>(SnowCannonsController::GetEpicUpgradeBonusMultiplier());
}

double Autoplayer::ServedRate(SectionType type) const {
    if (samples_.size() < 2) return 0.0;
    const auto count = [type](const Sample& s) {
        const auto it = s.served.find(type);
        return it == s.served.end() ? 0L : it->second;
    };
    const double dt = samples_.back().t - samples_.front().t;
    return dt > 0.0 ? static_cast<double>(count(samples_.back()) - count(samples_.front())) / dt : 0.0;
}

double Autoplayer::Saturation(SectionType type) const {
    if (samples_.empty()) return 0.0;
    double sum = 0.0;
    int n = 0;
    for (auto it = samples_.rbegin(); it != samples_.rend() && it->t >= samples_.back().t - SaturationSeconds; ++it, ++n) {
        const auto w = it->waitingPerStand.find(type);
        if (w != it->waitingPerStand.end()) sum += w->second;
    }
    return n > 0 ? std::clamp(sum / n, 0.0, 1.0) : 0.0;
}

// ------------------------------------------------------------------------------ options

SectionBase* Autoplayer::NextSection() const {
    const SectionsController* sc = SectionsController::Instance();
    if (!sc) return nullptr;
    // The slalom is not part of the build order: it comes with the resort.
    for (SectionBase* s : sc->SectionsSorted())
        if (!s->IsBought && s->Data() && s->Type() != SectionType::Slalom) return s;
    return nullptr;
}

std::string Autoplayer::Label(const AutoplayOption& o) {
    using Kind = AutoplayOption::Kind;
    const SectionBase* s = o.section.Get();
    const std::string name = s ? Name(*s) : std::string();
    switch (o.kind) {
        case Kind::BuySection: return "buy " + name;
        case Kind::Profit: return fmt::format("{} profit level {}", name, o.level);
        case Kind::Stands: return fmt::format("{} stands {}", name, o.level);
        case Kind::Processing: return fmt::format("{} processing level {}", name, o.level);
        case Kind::StandProcessing: return fmt::format("{} stand {} processing level {}", name, o.standIndex + 1, o.level);
        case Kind::LiftSpeed: return fmt::format("{} speed level {}", name, o.level);
        case Kind::LiftSlots: return fmt::format("{} seats {}", name, o.level);
        case Kind::ToiToiQueue: return fmt::format("{} queue level {}", name, o.level);
        case Kind::ParkingSpaces: return fmt::format("parking spaces level {}", o.level);
        case Kind::ParkingAdvertising: return fmt::format("parking advertising level {}", o.level);
    }
    return name;
}

std::vector<AutoplayOption> Autoplayer::Options() const {
    std::vector<AutoplayOption> out;
    const SectionsController* sc = SectionsController::Instance();
    if (!sc) return out;
    using Kind = AutoplayOption::Kind;
    const auto add = [&out](Kind kind, SectionBase* s, int stand, double price, double gain, int level) {
        if (price < 0.0) return;  // −1: the upgrade has no price (no curve or table): nothing to buy
        AutoplayOption o;
        o.kind = kind;
        o.section = s;
        o.standIndex = stand;
        o.price = price;
        o.gain = std::isfinite(gain) ? std::max(0.0, gain) : 0.0;
        o.level = level;
        out.push_back(std::move(o));
    };
    if (SectionBase* next = NextSection())
        add(Kind::BuySection, next, 0, next->Data()->buyPrice, 0.0, 0);

    // What one more service is worth where it is not paid for (lift gates, toilets): what an
    // average paid service brings, since the client goes on to be served elsewhere.
    const double income = ObservedIncomeRate();
    double paidRate = 0.0;
    for (SectionBase* s : sc->SectionsSorted())
        if (s->IsBought && s->AsProfitable()) paidRate += ServedRate(s->Type());
    const double serviceValue = paidRate > 0.0 ? income / paidRate : 0.0;

    // Repairing a cannon pays some seconds of the resort's estimated earning rate, which is a
    // share of the summed section rates: while cannons break, a higher section rate is income.
    const double perEstimate = CannonIncomePerEstimatedRate();
    const double estimateShare = GlobalSettingsController::Settings().earningsPerSecondMultiplier;

    for (SectionBase* s : sc->SectionsSorted()) {
        if (!s->IsBought || !s->Data()) continue;
        const SectionType type = s->Type();
        const double profit = s->AsProfitable() ? sc->GetProfit(s) : 0.0;
        const double sectionRate = s->AsProfitable() ? sc->GetEarnPerSecond(*s) : 0.0;
        const double cannons = perEstimate * estimateShare;
        const double value = s->AsProfitable() ? profit : serviceValue;
        const double saturation = Saturation(type);
        if (s->AsProfitable() && !SectionsController::HasMaxLevel(*s))
            add(Kind::Profit, s, 0, SectionsController::GetProfitUpgradeCost(*s),
                (ProfitStep(*s) - 1.0) * (profit * ServedRate(type) + cannons * sectionRate),
                s->AsProfitable()->ProfitLevel + 1);
        if (const IStandSection* st = s->AsStand(); st && !SectionsController::HasMaxStandsLevel(*s)) {
            const bool entrance = s->AsSeparate() != nullptr;
            const double perStand = PerSecond(entrance ? SectionsController::GetProcessingTime(*s, st->StandsLevel)
                                                       : SectionsController::GetProcessingTime(*s));
            const double price = type == SectionType::ToiToi ? SectionsController::GetToiToiStandUpgradePrice(*s)
                                                             : SectionsController::GetStandsUpgradePrice(*s);
            add(Kind::Stands, s, 0, price, saturation * perStand * value + cannons * perStand * profit,
                st->StandsLevel + 1);
        }
        if (const IUniteProgressableSection* u = s->AsUnite(); u && !SectionsController::HasMaxProcessingLevel(*s)) {
            const int stands = s->AsStand() ? s->AsStand()->StandsLevel : 1;
            const double rate = PerSecond(SectionsController::GetProcessingTime(*s));
            const double faster = 1.0 / ProcessingStep(*s, u->ProcessingLevel) - 1.0;
            add(Kind::Processing, s, 0, SectionsController::GetProcessingUpgradePrice(*s),
                saturation * stands * rate * faster * value + cannons * sectionRate * faster,
                u->ProcessingLevel + 1);
        }
        if (const ISeparateProgressableSection* e = s->AsSeparate()) {
            const int stands = std::min(s->AsStand() ? s->AsStand()->StandsLevel : 1, ISeparateProgressableSection::MaxStands);
            for (int i = 0; i < stands; ++i) {
                if (SectionsController::HasMaxProcessingLevel(*s, i)) continue;
                const int level = e->ProcessingLevels[static_cast<size_t>(i)];
                const double rate = PerSecond(SectionsController::GetProcessingTime(*s, i));
                const double faster = 1.0 / ProcessingStep(*s, level) - 1.0;
                add(Kind::StandProcessing, s, i, SectionsController::GetProcessingUpgradePrice(*s, i),
                    (saturation * value + cannons * profit) * rate * faster,
                    level + 1);
            }
        }
        if (const ISnowLiftSection* lift = s->AsSnowLift()) {
            const double rides = Rate(&Sample::liftRides);
            if (!SectionsController::HasMaxLiftSpeedLevel(*s)) {
                const UpgradeSnowLiftSpeedData* curve = s->Curves().liftSpeed;
                const double step = curve ? curve->GetSpeed(lift->LiftSpeedLevel + 1) / curve->GetSpeed(lift->LiftSpeedLevel) : 1.0;
                add(Kind::LiftSpeed, s, 0, SectionsController::GetSnowLiftSpeedUpgradePrice(*s),
                    saturation * rides * (step - 1.0) * serviceValue,
                    lift->LiftSpeedLevel + 1);
            }
            if (!SectionsController::HasMaxLiftSlotsLevel(*s))
                add(Kind::LiftSlots, s, 0, SectionsController::GetSnowLiftSlotsUpgradePrice(*s),
                    saturation * rides / lift->LiftSlotsLevel * serviceValue,
                    lift->LiftSlotsLevel + 1);
        }
        if (const auto* toilets = eng::CachedCast<const SectionToiToi>(s); toilets && !SectionsController::HasMaxToiToiQueueLevel(*s))
            // A longer tolerated queue keeps clients who would have left: about one service more.
            add(Kind::ToiToiQueue, s, 0, SectionsController::GetToiToiQueueUpgradePrice(*s),
                saturation * PerSecond(SectionsController::GetProcessingTime(*s)) * serviceValue,
                toilets->QueueLevel + 1);
    }

    const ParkingController* pc = ParkingController::Instance();
    const Parking* parking = pc ? pc->Parking() : nullptr;
    if (parking && parking->Data()) {
        const double carsRate = Rate(&Sample::carsSpawned);
        const double fullRate = Rate(&Sample::carsDroveThrough);
        const double parkedRate = carsRate - fullRate;
        const double perCar = parkedRate > 0.0 ? income / parkedRate : 0.0;
        if (!parking->HasMaxLevel()) {
            // A place serves one car for the time a car stays (Little's law on the places taken).
            const double taken = pc->GetTotalParkingSlots() - pc->GetFreeParkingSlots();
            const double stay = parkedRate > 0.0 ? taken / parkedRate : 0.0;
            const double carsMore = stay > 0.0 ? std::min(PlacesAtNextLevel(*pc, *parking) / stay, fullRate) : 0.0;
            add(Kind::ParkingSpaces, nullptr, 0, pc->GetSpaceUpgradeCost(), carsMore * perCar,
                parking->Level + 1);
        }
        if (!parking->HasMaxAdvertisingLevel()) {
            // More cars only help while they find a place.
            const double full = carsRate > 0.0 ? fullRate / carsRate : 0.0;
            const double accepted = std::max(0.0, 1.0 - 10.0 * full);
            add(Kind::ParkingAdvertising, nullptr, 0, pc->GetAdvertisingUpgradeCost(),
                parking->Data()->advertisingCarsPerMinuteAddValue / 60.0 * accepted * perCar,
                parking->AdvertisingLevel + 1);
        }
    }
    return out;
}

// ------------------------------------------------------------------------------ decisions

void Autoplayer::Act() {
    if (policy_ == AutoplayPolicy::None) return;  // nobody plays: the resort runs on its own
    RepairCannons();
    Observe();
    GameController* game = GameController::Instance();
    if (!game) return;
    for (int guard = 0; guard < 64; ++guard) {
        const std::vector<AutoplayOption> options = Options();
        const AutoplayOption* next = nullptr;
        const AutoplayOption* best = nullptr;
        double bestRatio = 0.0;
        for (const AutoplayOption& o : options) {
            if (o.kind == AutoplayOption::Kind::BuySection) {
                next = &o;
                continue;
            }
            if (o.gain <= 0.0 || !game->HasMoney(o.price)) continue;
            const double ratio = o.price > 0.0 ? o.gain / o.price : std::numeric_limits<double>::infinity();
            if (!best || ratio > bestRatio) {
                best = &o;
                bestRatio = ratio;
            }
        }
        if (next && game->HasMoney(next->price)) {
            if (!Buy(*next)) break;
            continue;
        }
        if (!best) break;
        // The goal being saved for: the next section, else the next resort.
        double goal = next ? next->price : 0.0;
        if (!next)
            if (const LevelController* levels = LevelController::Instance())
                if (const LevelData* l = levels->GetNextLevelData()) goal = l->upgradePrice;
        const double income = ObservedIncomeRate();
        // The next resort's price once saved stays in the wallet: that is where the player goes next.
        if (!next && goal > 0.0 && game->Money >= goal) {
            if (game->Money - best->price < goal) break;
        } else if (goal > 0.0 && income > 0.0) {
            // Buy only what pays for itself before the goal would be reached without it. The
            // gains are estimates from what the sections could serve, on the generous side,
            // so an upgrade must pay back in half that time and may take at most a tenth of
            // what is still missing: otherwise the wallet only creeps towards a far goal, each
            // purchase postponing it a little.
            const double missing = std::max(0.0, goal - game->Money);
            const double untilGoal = missing / income;
            if (best->price / best->gain > 0.5 * untilGoal || best->price > 0.1 * missing) break;
        }
        if (!Buy(*best)) break;
    }
}

void Autoplayer::RepairCannons() {
    const SnowCannonsController* cannons = SnowCannonsController::Instance();
    GameController* game = GameController::Instance();
    if (!cannons || !game) return;
    const std::vector<eng::Ref<SnowCannon>> list = cannons->snowCannons;
    for (const auto& ref : list) {
        SnowCannon* c = ref.Get();
        if (!c || !c->IsDestroyed) continue;
        const double before = game->TotalEarnedMoney;
        // A tap on the cannon, as the player's finger makes it.
        if (!Tap(c->world(), c->gameObject().name())) continue;
        if (ref && !ref->IsDestroyed) {
            ++cannonRepairs_;
            cannonRewards_ += game->TotalEarnedMoney - before;
        }
    }
}

namespace {

// How a person makes a purchase: the world object to tap, the panel that opens, the button
// below it, and what the button sells (to see afterwards whether it bought).
struct PanelPress {
    std::string tap;
    std::string view;
    std::string button;
    OfferKind offer = OfferKind::Profit;
};

PanelPress PressFor(const AutoplayOption& o) {
    using Kind = AutoplayOption::Kind;
    const SectionBase* s = o.section.Get();
    const SectionType type = s ? s->Type() : SectionType::None;
    const std::string tap = s ? SectionTypeName(type) : "";
    const bool toilets = type == SectionType::ToiToi;
    const bool entrance = type == SectionType::ParkEntrance;
    const bool lift = s && s->AsSnowLift();
    const std::string view = toilets    ? "UpgradeSectionToiToiView"
                             : entrance ? "UpgradeSectionParkEntranceView"
                             : lift     ? "UpgradeSectionSnowLiftView"
                                        : "UpgradeSectionUniversalView";
    switch (o.kind) {
        case Kind::BuySection:
            // The toilets are bought from their own panel; every other section at the office.
            if (toilets) return {tap, view, "StandsItem/UpgradeButton", OfferKind::ToiToiStands};
            return {"Office", "BuildSectionView", tap + "/BuildButton", OfferKind::BuySection};
        case Kind::Profit: return {tap, view, "ProfitItem/UpgradeButton", OfferKind::Profit};
        case Kind::Stands:
            return {tap, view, entrance ? "AddStandItem/UpgradeButton" : "StandsItem/UpgradeButton",
                    toilets ? OfferKind::ToiToiStands : OfferKind::Stands};
        case Kind::Processing:
            return {tap, view, "ProcessingItem/UpgradeButton", toilets ? OfferKind::ToiToiProcessing : OfferKind::Processing};
        case Kind::StandProcessing:
            return {tap, view, "Stand_" + std::to_string(o.standIndex + 1) + "/UpgradeButton", OfferKind::StandProcessing};
        case Kind::LiftSpeed: return {tap, view, "SpeedItem/UpgradeButton", OfferKind::LiftSpeed};
        case Kind::LiftSlots: return {tap, view, "SeatsItem/UpgradeButton", OfferKind::LiftSlots};
        case Kind::ToiToiQueue: return {tap, view, "QueueItem/UpgradeButton", OfferKind::ToiToiQueue};
        case Kind::ParkingSpaces: return {"Parking", "UpgradeParkingView", "SpacesItem/UpgradeButton", OfferKind::ParkingSpaces};
        case Kind::ParkingAdvertising:
            return {"Parking", "UpgradeParkingView", "AdvertisingItem/UpgradeButton", OfferKind::ParkingAdvertising};
    }
    return {};
}

}  // namespace

bool Autoplayer::Tap(eng::World& world, const std::string& name) {
    if (TapWorldObject(world, name) != WorldTapResult::Raised) return false;
    if (record_) *record_ << ScriptTimeText(eng::Time::time() - recordOrigin_) << " tap " << name << "\n";
    return true;
}

// Finding a panel by name walks every object of the world (the clients' parts included);
// panels live as long as the game, so each is looked up once.
eng::SceneObject* Autoplayer::Panel(const eng::World& world, const std::string& name) {
    if (auto it = panels_.find(name); it != panels_.end())
        if (eng::SceneObject* o = it->second.Get(); o && o->name() == name) return o;
    eng::SceneObject* o = eng::UiInput::FindByPath(world, name);
    if (o) panels_[name] = eng::Ref<eng::SceneObject>(o);
    return o;
}

// A tap on the button at `path` through the pointer's checks; false when it did not click.
bool Autoplayer::Press(const eng::World& world, const std::string& path) {
    // The panel, then each further name below the one before, as UiInput::FindByPath reads a path.
    eng::SceneObject* o = nullptr;
    if (path.find("//") != std::string::npos || path.empty() || path.front() == '/' || path.back() == '/') {
        o = eng::UiInput::FindByPath(world, path);
    } else {
        size_t end = path.find('/');
        o = Panel(world, path.substr(0, end));
        while (o && end != std::string::npos) {
            const size_t start = end + 1;
            end = path.find('/', start);
            o = o->FindDescendant(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
    }
    eng::Button* b = o ? o->GetComponent<eng::Button>() : nullptr;
    if (!b) {
        eng::Log::Error("autoplayer: no button at {}", path);
        return false;
    }
    if (record_) *record_ << ScriptTimeText(eng::Time::time() - recordOrigin_) << " press " << path << "\n";
    return eng::UiInput::Tap(*b) == eng::PointerBlock::None;
}

// Opens the panel as a player does (a tap on the section, the parking or the office), presses
// the button, closes the panel, and counts a purchase when the level rose, for the price the
// panel showed (and took).
bool Autoplayer::Buy(const AutoplayOption& option) {
    GameController* game = GameController::Instance();
    SectionsController* sc = SectionsController::Instance();
    if (!game || !sc || !game->HasMoney(option.price)) return false;
    eng::World& world = sc->world();
    const PanelPress press = PressFor(option);
    const UpgradeOffer before(press.offer, option.section.Get(), option.standIndex);
    if (!Tap(world, press.tap)) return false;
    Press(world, press.view + "/" + press.button);
    Press(world, press.view + "/Header/CloseButton");
    const UpgradeOffer after(press.offer, option.section.Get(), option.standIndex);
    if (after.Level() == before.Level()) return false;
    purchases_.push_back({eng::Time::time(), Label(option), before.Price()});
    return true;
}

}  // namespace slopeside
