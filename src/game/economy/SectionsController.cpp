/*
 * Keeps the list of the scene's sections and answers what the panels and the simulation ask about
 * them: prices, profits, service times and where a client goes next. Once everything is loaded,
 * the sections are gathered, restored from the save and given their scene objects, in that order;
 * later queries walk the list and skip entries whose object is gone. Purchases and upgrades change
 * the section first and then announce it through events. Prices and rates start from the section's
 * curves at its current level and are scaled by the bonus controllers, with −1 or 0 commonly
 * standing for "does not apply".
 */
#include "game/economy/SectionsController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/core/World.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSaveData.h"
#include "game/economy/SectionSlalom.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/foundation/Events.h"
#include "game/foundation/LevelController.h"
#include "game/foundation/RandomUtil.h"
#include "game/persistence/SaveController.h"
#include "game/progression/AdCampaignController.h"
#include "game/progression/BoostersController.h"
#include "game/progression/EpicUpgradesController.h"
#include "game/progression/PuzzlesController.h"
#include "game/progression/TimedBonusController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/NonSectionUsableObjective.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/tutorial/TutorialController.h"

namespace slopeside {
namespace {

// The controllers whose factors enter profits, prices and times, looked up once per query.
// A controller that is absent from the loaded scenes contributes its neutral factor: no
// booster, no epic upgrade, no puzzle, no campaign, no tutorial rule.
struct Factors {
    // These pointers are read when a Factors is constructed, so one object serves a single query
    // or one loop over the sections and is not kept longer. The helpers below test a pointer for
    // null before they use it.
    const BoostersController* boosters = BoostersController::Instance();
    const EpicUpgradesController* epic = EpicUpgradesController::Instance();
    const PuzzlesController* puzzles = PuzzlesController::Instance();
    const AdCampaignController* campaign = AdCampaignController::Instance();
    const TutorialController* tutorial = TutorialController::Instance();
    const LevelController* level = LevelController::Instance();
};

// Logs a problem once per distinct message: the panels ask every physics step.
void ReportOnce(const std::string& message) {
    // The set lives as long as the program and is keyed on the full text. The texts built by
    // Finite and Price contain the bad value, so a section whose rate goes from inf to nan is
    // logged once for each.
    static std::set<std::string> reported;
    if (reported.insert(message).second) eng::Log::Error("{}", message);
}

// Rates and rewards stay finite: anything else is a content fault, logged and read as 0.
double Finite(double v, const char* what, const SectionBase& s) {
    if (std::isfinite(v)) return v;
    ReportOnce(fmt::format("{} of the {} section '{}' is not finite ({}); read as 0", what, SectionTypeName(s.Type()),
                           s.name(), v));
    // Zero keeps the sums over several sections usable: a single NaN term would turn the whole
    // total into NaN.
    return 0.0;
}

// Prices are never negative, and a price that is not finite is a content fault that makes the
// upgrade unaffordable (logged), never free.
double Price(double v, const char* what, const SectionBase& s) {
    // The clamp also swallows a −1 that means "no price" and makes it 0, so a caller that wants to
    // pass −1 on has to test the raw cost before it calls Price.
    if (std::isfinite(v)) return std::max(0.0, v);
    ReportOnce(fmt::format("{} of the {} section '{}' is not finite ({}); the upgrade cannot be bought", what,
                           SectionTypeName(s.Type()), s.name(), v));
    // Infinity is greater than every finite amount, so a comparison of money against this price
    // fails without a special case.
    return std::numeric_limits<double>::infinity();
}

// A processing time used as a divisor: at least 0.01 s.
float Divisor(float t) { return t >= 0.01f ? t : 0.01f; }

// The controllers a price reads: the discount booster and the stand-cost puzzles.
struct PriceFactors {
    const BoostersController* boosters = BoostersController::Instance();
    const PuzzlesController* puzzles = PuzzlesController::Instance();
};

// The result is a bonus, not a factor: 0 means no effect. Callers form 1 + bonus for profit and 1
// − bonus for prices and times.
float BoosterBonus(const BoostersController* boosters, SectionType type, BoosterType booster) {
    return boosters ? boosters->GetBonusMultiplierBySection(type, booster) : 0.0f;
}

// The fallback is 0 because the caller subtracts the result from 1. ProfitOf passes true as the
// last argument and multiplies by the result directly, so its fallback is 1.
float StandCostBonus(const PuzzlesController* puzzles, SectionType type) {
    return puzzles ? puzzles->GetTotalPuzzlesBonusMultiplier(PuzzleBonusType::StandCost, type, false) : 0.0f;
}

// Gives the factor a service time is multiplied by, not the bonus itself: a bonus of 0.2 returns
// 0.8, which turns 10 s into 8 s. A missing controller or upgrade returns 1 and leaves the time
// unchanged.
float StaffTraining(const Factors& f) {
    if (!f.epic) return 1.0f;
    const EpicUpgrade* u = f.epic->GetEpicUpgradeByType(EpicUpgradeType::StaffTraining);
    if (!u) {
        eng::Log::Dev("SectionsController: no StaffTraining epic upgrade");
        return 1.0f;
    }
    return 1.0f - EpicUpgradesController::GetCurrentBonusValue(*u);
}

// Works like StaffTraining but looks the upgrade up by section kind. A kind without a manager
// upgrade is not logged and simply gets the factor 1.
float Manager(const Factors& f, SectionType type) {
    if (!f.epic) return 1.0f;
    const EpicUpgrade* u = f.epic->GetManagerEpicUpgradeBySectionType(type);
    return u ? 1.0f - EpicUpgradesController::GetCurrentBonusValue(*u) : 1.0f;
}

// A price with the discount booster and the stand-cost puzzle bonus. The brackets (1 − bonus)
// are formed in double precision: a single-precision bracket such as 1 − 0.15f rounds up
// (0.85000002), which would put the price a hair above the one a player reads and holds.
double Discounted(double cost, double discountBracket, const PriceFactors& f, SectionType type) {
    // The two reductions multiply rather than add: a cost of 1000 with a bracket of 0.8 and a
    // puzzle bonus of 0.1 comes to about 1000 × 0.8 × 0.9 = 720, not 700. The absolute value keeps
    // the puzzle factor from going negative when the bonus exceeds 1.
    return cost * discountBracket * std::fabs(1.0 - static_cast<double>(StandCostBonus(f.puzzles, type)));
}

// Drops below zero when the discount bonus exceeds 1. The profit price uses the signed value,
// which Price then clamps to 0, while the stands and processing prices take its absolute value
// first.
double DiscountBracket(const PriceFactors& f, SectionType type) {
    return 1.0 - static_cast<double>(BoosterBonus(f.boosters, type, BoosterType::Discount));
}

// The slalom factor is a parameter so that a loop over many sections works it out once. IsBought
// is not tested here; callers that want only bought sections filter them beforehand. With a curve
// profit of 100, a booster bonus of 1, a milestone multiplier of 3 and all other factors at 1, the
// result is 100 × 2 × 3 = 600.
double ProfitOf(const SectionBase& s, const Factors& f, double slalom) {
    const IProfitableSection* p = s.AsProfitable();
    const UpgradeProfitData* curve = s.Curves().profit;
    // A section that does not earn, or has no profit curve, counts as 0, so it can be added to a
    // total without a special case.
    if (!p || !curve) return 0.0;
    const SectionType type = s.Type();
    const int level = p->ProfitLevel;
    double v = curve->GetProfitByLevel(level);
    // The booster gives an added share, hence the + 1: no booster leaves the profit as it is, and
    // a bonus of 0.5 makes it one and a half times as large.
    v *= static_cast<double>(BoosterBonus(f.boosters, type, BoosterType::Profit) + 1.0f);
    v *= curve->GetBonusMultiplierByLevel(level);
    v *= f.level ? f.level->GetLevelProfitMultiplier() : 1.0;
    v *= slalom;
    v *= f.campaign ? f.campaign->GetCampaignProfitBonusMultiplier() : 1.0;
    v *= static_cast<double>(f.puzzles ? f.puzzles->GetTotalPuzzlesBonusMultiplier(PuzzleBonusType::Profit, type, true) : 1.0f);
    return Finite(v, "the profit", s);
}

// −1 without a processing curve or a single processing level.
float ProcessingTimeOf(const SectionBase& s, const Factors& f) {
    // Only sections with one processing level for all stands pass this test; the entrance, with a
    // level per stand, goes through EntranceProcessingTimeOf.
    const IUniteProgressableSection* u = s.AsUnite();
    const UpgradeProcessingData* curve = s.Curves().processing;
    if (!u || !curve) return -1.0f;
    const SectionType type = s.Type();
    // The reductions multiply: 10 s with a training factor of 0.9, a manager factor of 0.8 and a
    // speed bonus of 0.5 gives 10 × 0.9 × 0.8 × 0.5 = 3.6 s. GetProcessingTime caches this result,
    // so a new input read here also has to enter the comparison made there.
    return curve->GetProcessingTime(u->ProcessingLevel) * StaffTraining(f) * Manager(f, type) *
           std::fabs(1.0f - BoosterBonus(f.boosters, type, BoosterType::Speed));
}

// Each entrance stand has its own level, so the time is asked per stand. Of the bonuses, staff
// training alone enters here; the manager upgrade and the speed booster do not. The tutorial rule
// is tested before the curve and the index, so it holds whatever they are.
float EntranceProcessingTimeOf(const SectionBase& s, int standIndex, const Factors& f) {
    // While the tutorial's first client is at the entrance, every stand serves in 5 s.
    if (f.tutorial && f.tutorial->IsFirstClientAtEntrance && s.Type() == SectionType::ParkEntrance &&
        !f.tutorial->IsStepCompleted(TutorialStepType::FollowClientGoToEntrance))
        return 5.0f;
    const ISeparateProgressableSection* e = s.AsSeparate();
    const UpgradeProcessingData* curve = s.Curves().processing;
    if (!e || !curve) return -1.0f;
    // A stand index outside the stored levels is read as level 1 instead of failing, so the caller
    // still gets a plausible time.
    const bool known = standIndex >= 0 && standIndex < static_cast<int>(e->ProcessingLevels.size());
    const int level = known ? e->ProcessingLevels[static_cast<size_t>(standIndex)] : 1;
    return curve->GetProcessingTime(level) * StaffTraining(f);
}

// Profit per service divided by seconds per service, added up over the stands. A section that is
// not bought, or is neither an entrance nor a section with one common processing level, earns 0.
double EarnPerSecondOf(const SectionBase& s, const Factors& f, double slalom) {
    if (!s.IsBought) return 0.0;
    // Without this test the missing curve would give a time of −1, Divisor would raise it to 0.01
    // s, and a profit of 10 would show as 1000 per second for each stand.
    if (!s.Curves().processing) {
        ReportOnce(fmt::format("the {} section '{}' has no processing curve: it earns nothing", SectionTypeName(s.Type()), s.name()));
        return 0.0;
    }
    const double profit = ProfitOf(s, f, slalom);
    double rate = 0.0;
    // The entrance is handled on its own because its stands can differ in speed, so their rates
    // are summed one by one.
    if (const auto* entrance = eng::CachedCast<const SectionParkEntrance>(&s)) {
        for (int i = 0; i < entrance->StandsCounted(); ++i) rate += profit / Divisor(EntranceProcessingTimeOf(s, i, f));
    } else if (const IStandSection* stands = s.AsStand(); stands && s.AsUnite()) {
        // All stands share one time, so one rate is multiplied by their number: a profit of 50
        // every 2.5 s on 3 stands gives 20 × 3 = 60 per second.
        rate = profit / Divisor(ProcessingTimeOf(s, f)) * stands->StandsLevel;
    }
    return Finite(rate, "the earning rate", s);
}

bool Contains(const std::vector<SectionType>& list, SectionType t) { return std::find(list.begin(), list.end(), t) != list.end(); }
// Takes the list directly, because turning it into a vector for the overload above would allocate
// on each test.
bool Contains(std::initializer_list<SectionType> list, SectionType t) { return std::find(list.begin(), list.end(), t) != list.end(); }

// Position of a kind in the fixed build order; −1 for kinds outside it.
int SortPosition(SectionType t) {
    // The position in this array is the sort key, so moving an entry changes the order given by
    // SectionsSorted and with it the previous and next sections.
    static constexpr SectionType order[] = {
        SectionType::ParkEntrance, SectionType::DefaultSnowLift, SectionType::ToiToi, SectionType::Automat,
        SectionType::SkiRental,    SectionType::Bar,             SectionType::Shop,   SectionType::Restaurant,
        SectionType::Jacuzzi,      SectionType::Massages,        SectionType::SkiSchool, SectionType::ObservationTower,
    };
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
        if (order[i] == t) return i;
    // As −1 is smaller than every index, kinds that are not listed, such as Slalom, sort ahead of
    // the park entrance.
    return -1;
}

// The curves a section's class needs: their absence is a content fault, reported at load.
void CheckCurves(const SectionBase& s) {
    // Collects all missing curves before logging, so one load shows everything a section lacks.
    // Loading goes on regardless; the queries handle an absent curve themselves.
    const SectionCurves& c = s.Curves();
    std::vector<const char*> missing;
    if (s.AsProfitable() && !c.profit) missing.push_back("profit");
    if (s.AsStand() && !c.stands) missing.push_back("stands");
    if (s.AsProgressable() && !c.processing) missing.push_back("processing");
    if (s.AsSnowLift() && !c.liftSpeed) missing.push_back("lift speed");
    if (s.AsSnowLift() && !c.liftSlots) missing.push_back("lift slots");
    if (dynamic_cast<const SectionToiToi*>(&s) && !c.toiToiProcessing) missing.push_back("toilet processing");
    if (dynamic_cast<const SectionToiToi*>(&s) && !c.toiToiQueue) missing.push_back("toilet queue");
    for (const char* m : missing)
        eng::Log::Error("the {} section '{}' has no {} curve", SectionTypeName(s.Type()), s.name(), m);
}

}  // namespace

// ---------------------------------------------------------------------------- lifecycle

void SectionsController::OnEnable() {
    // Each registration here needs its counterpart in OnDisable with the same event, object and
    // method.
    EventsController::RegisterListener(SceneEvent::EverythingLoaded, this, &SectionsController::OnEverythingLoaded);
    EventsController::RegisterListener(RaycastInputControllerEvent::SectionClicked, this, &SectionsController::OnSectionClicked);
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &SectionsController::OnPrepareSaveData);
}

void SectionsController::OnDisable() {
    EventsController::UnregisterListener(SceneEvent::EverythingLoaded, this, &SectionsController::OnEverythingLoaded);
    EventsController::UnregisterListener(RaycastInputControllerEvent::SectionClicked, this, &SectionsController::OnSectionClicked);
    EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &SectionsController::OnPrepareSaveData);
}

// Runs in three passes whose order matters: fill the lists, restore the saved state, then create
// the scene objects. A level object follows the profit level, so creating it before the restore
// would show the wrong stage.
void SectionsController::OnEverythingLoaded(const Payload&) {
    // Both lists and the slalom reference start empty, so a second load does not leave entries of
    // the previous one behind.
    Sections.clear();
    NonSectionUsableObjectives.clear();
    slalom_.Reset();
    for (SectionBase* s : world().FindAll<SectionBase>()) {
        Sections.emplace_back(s);
        // The first slalom section found is kept as the source of the park-wide profit bonus; a
        // further one would not replace it.
        if (!slalom_ && s->Type() == SectionType::Slalom) slalom_ = s;
        // CheckCurves is skipped without a definition, and the section still stays in the list.
        // Later steps test data before they read it.
        if (!s->data) eng::Log::Error("section '{}' has no definition", s->name());
        else CheckCurves(*s);
    }
    for (NonSectionUsableObjective* o : world().FindAll<NonSectionUsableObjective>()) NonSectionUsableObjectives.emplace_back(o);
    for (const auto& ref : Sections)
        if (SectionBase* s = ref.Get()) RestoreSection(*s);
    for (const auto& ref : Sections) {
        SectionBase* s = ref.Get();
        if (!s) continue;
        // Comes after the restore, so a purchase found in the save is not made a second time.
        // Buying goes through BuySection, which means SectionBought is raised during loading,
        // before SectionsLoaded.
        if (!s->IsBought && s->data && s->data->isBoughtOnStart) BuySection(*s);
        else if (!s->IsBought) s->CreateNotBoughtObject();
        else s->CreateLevelObject();
    }
    // Raised last, when every listed section has its saved levels and its object, so listeners can
    // query prices and rates at once.
    EventsController::TriggerEvent(SectionsControllerEvent::SectionsLoaded);
}

// Picks the record type from the section's class and applies it if the save holds one; without a
// record the section keeps the state it has. The pairs of class and record must match those in
// OnPrepareSaveData, or a section would be written in one form and read in another.
void SectionsController::RestoreSection(SectionBase& s) {
    SaveController* save = SaveController::Instance();
    if (!save || !s.data) return;
    const std::string& key = s.data->Guid;
    try {
        // The cast also matches subclasses of SectionUniversal, which therefore share its record
        // type. A subclass with a record of its own would have to be tested before this line.
        if (auto* u = dynamic_cast<SectionUniversal*>(&s)) {
            SectionUniversalSaveData r;
            if (save->TryGetData(key, r)) r.RestoreMemento(*u);
        } else if (auto* e = dynamic_cast<SectionParkEntrance*>(&s)) {
            SectionParkEntranceSaveData r;
            if (save->TryGetData(key, r)) r.RestoreMemento(*e);
        } else if (auto* l = dynamic_cast<SectionSnowLift*>(&s)) {
            SectionSnowLiftSaveData r;
            if (save->TryGetData(key, r)) r.RestoreMemento(*l);
        } else if (auto* sl = dynamic_cast<SectionSlalom*>(&s)) {
            SectionSlalomSaveData r;
            if (save->TryGetData(key, r)) r.RestoreMemento(*sl);
        } else if (auto* t = dynamic_cast<SectionToiToi*>(&s)) {
            SectionToiToiSaveData r;
            if (save->TryGetData(key, r)) r.RestoreMemento(*t);
        }
    } catch (const std::exception& ex) {
        // The exception is caught per section, so one record that cannot be read is reported under
        // its key and the remaining sections are still restored.
        save->ReportRestoreFailure(key, ex.what());
    }
}

// Writes one record per section under the same Guid that RestoreSection reads. Bought and unbought
// sections are both written; a section without a definition has no key and is left out.
void SectionsController::OnPrepareSaveData(const Payload&) {
    SaveController* save = SaveController::Instance();
    if (!save) return;
    for (const auto& ref : Sections) {
        SectionBase* s = ref.Get();
        if (!s || !s->data) continue;
        const std::string& key = s->data->Guid;
        if (auto* u = dynamic_cast<SectionUniversal*>(s)) {
            SectionUniversalSaveData r;
            r.CreateMemento(*u);
            save->SetData(key, r);
        } else if (auto* e = dynamic_cast<SectionParkEntrance*>(s)) {
            // Unlike the other records, which are built afresh on each save, this one is a member.
            // CreateMemento therefore starts from what the previous save left in it.
            parkEntranceRecord_.CreateMemento(*e);
            save->SetData(key, parkEntranceRecord_);
        } else if (auto* l = dynamic_cast<SectionSnowLift*>(s)) {
            SectionSnowLiftSaveData r;
            r.CreateMemento(*l);
            save->SetData(key, r);
        } else if (auto* sl = dynamic_cast<SectionSlalom*>(s)) {
            SectionSlalomSaveData r;
            r.CreateMemento(*sl);
            save->SetData(key, r);
        } else if (auto* t = dynamic_cast<SectionToiToi*>(s)) {
            SectionToiToiSaveData r;
            r.CreateMemento(*t);
            save->SetData(key, r);
        }
    }
}

// Compares addresses and never dereferences the argument, so it can be asked about a pointer whose
// section may be gone. The pointer it returns comes from the list, not from the caller.
SectionBase* SectionsController::FindLive(const SectionBase* section) const {
    if (!section) return nullptr;
    for (const auto& ref : Sections)
        if (ref.Get() == section) return ref.Get();
    return nullptr;
}

// The payload carries a raw pointer, so it is matched against the list before it becomes the
// selection. A click on something that is not listed changes nothing.
void SectionsController::OnSectionClicked(const Payload& p) {
    const auto* s = p.TryGet<SectionBase*>();
    if (!s) return;
    if (SectionBase* live = FindLive(*s)) ChangeCurrentSelectedSection(live);
}

// ------------------------------------------------------------------- lookup and selection

void SectionsController::ChangeCurrentSelectedSection(SectionBase* section) {
    // Null is stored like any other value. The event follows even if the same section is chosen
    // again, so listeners must cope with a repeat.
    CurrentSelectedSection = section;
    EventsController::TriggerEvent(SectionsControllerEvent::CurrentSelectedSectionChanged);
}

std::vector<SectionBase*> SectionsController::SectionsSorted() const {
    std::vector<SectionBase*> out;
    for (const auto& ref : Sections)
        if (SectionBase* s = ref.Get()) out.push_back(s);
    // The stable sort keeps sections of the same kind in list order, which makes the previous and
    // next section the same from one call to the next.
    std::stable_sort(out.begin(), out.end(),
                     [](const SectionBase* a, const SectionBase* b) { return SortPosition(a->Type()) < SortPosition(b->Type()); });
    return out;
}

SectionBase* SectionsController::GetPreviousSection(const SectionBase& section) const {
    const auto sorted = SectionsSorted();
    auto it = std::find(sorted.begin(), sorted.end(), &section);
    // Returns null both for the first section and for one that is not in the list; there is no
    // wrap-around to the end.
    return it == sorted.end() || it == sorted.begin() ? nullptr : *(it - 1);
}

namespace {
// Keeps the order it is given, so the next and previous lookups step through the fixed build order
// while passing over unbought sections and other classes.
std::vector<SectionUniversal*> BoughtUniversal(const std::vector<SectionBase*>& sorted) {
    std::vector<SectionUniversal*> out;
    for (SectionBase* s : sorted)
        if (auto* u = dynamic_cast<SectionUniversal*>(s); u && u->IsBought) out.push_back(u);
    return out;
}
}  // namespace

SectionUniversal* SectionsController::GetNextUniversalSection(const SectionBase& section) const {
    const auto list = BoughtUniversal(SectionsSorted());
    auto it = std::find(list.begin(), list.end(), &section);
    // The end test comes first because it + 1 may not be formed from the end iterator. An unbought
    // section is not in the list, so it has no neighbours here.
    return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

SectionUniversal* SectionsController::GetPreviousUniversalSection(const SectionBase& section) const {
    const auto list = BoughtUniversal(SectionsSorted());
    auto it = std::find(list.begin(), list.end(), &section);
    return it == list.end() || it == list.begin() ? nullptr : *(it - 1);
}

int SectionsController::BoughtSectionsCount() const {
    int n = 0;
    for (const auto& ref : Sections)
        if (const SectionBase* s = ref.Get(); s && s->IsBought) ++n;
    return n;
}

// ------------------------------------------------------------------ buying and upgrading

bool SectionsController::BuySection(SectionBase& section) {
    // A second purchase would create a second level object.
    if (section.IsBought) return false;
    // Buy runs before the event, so listeners already see the section as bought. This method
    // itself compares no price with the player's money.
    section.Buy();
    EventsController::TriggerEvent(SectionsControllerEvent::SectionBought, &section);
    return true;
}

// The pattern of all the upgrade methods below: a section without the needed interface, or one
// that refuses the step, returns false and raises no event. On success the level has already
// changed when the general and the specific event go out.
bool SectionsController::UpgradeProfitsLevel(SectionBase& section) {
    IProfitableSection* p = section.AsProfitable();
    if (!p || !p->UpgradeProfitLevel()) return false;
    EventsController::TriggerEvent(SectionsControllerEvent::SectionUpgraded, &section);
    EventsController::TriggerEvent(SectionsControllerEvent::SectionProfitUpgraded, &section);
    return true;
}

bool SectionsController::UpgradeStandsLevel(SectionBase& section) {
    IStandSection* s = section.AsStand();
    if (!s || !s->UpgradeStandsLevel()) return false;
    // Spreads the waiting clients over the stands before the events are raised, so listeners see
    // the queues as they are after the move.
    ShuffleClientsInQueues(section);
    EventsController::TriggerEvent(SectionsControllerEvent::SectionUpgraded, &section);
    EventsController::TriggerEvent(SectionsControllerEvent::SectionStandsUpgraded, &section);
    return true;
}

bool SectionsController::UpgradeProcessingLevel(SectionBase& section) {
    IUniteProgressableSection* u = section.AsUnite();
    if (!u || !u->UpgradeProcessingLevel()) return false;
    // For both processing upgrades the specific event precedes SectionUpgraded, the reverse of the
    // other upgrade methods; a listener to both must not rely on one common order.
    EventsController::TriggerEvent(SectionsControllerEvent::SectionProcessingUpgraded, &section);
    EventsController::TriggerEvent(SectionsControllerEvent::SectionUpgraded, &section);
    return true;
}

// For sections that keep a level per stand. One that has a single common level is refused here,
// just as the overload above refuses one with separate levels.
bool SectionsController::UpgradeProcessingLevel(SectionBase& section, int standIndex) {
    ISeparateProgressableSection* e = section.AsSeparate();
    if (!e || !e->UpgradeProcessingLevel(standIndex)) return false;
    EventsController::TriggerEvent(SectionsControllerEvent::SectionProcessingUpgraded, &section);
    EventsController::TriggerEvent(SectionsControllerEvent::SectionUpgraded, &section);
    return true;
}

bool SectionsController::UpgradeSnowLiftSpeedLevel(SectionBase& section) {
    ISnowLiftSection* l = section.AsSnowLift();
    if (!l || !l->UpgradeLiftSpeedLevel()) return false;
    EventsController::TriggerEvent(SectionsControllerEvent::SectionUpgraded, &section);
    EventsController::TriggerEvent(SectionsControllerEvent::SectionLiftSpeedLevelUpgraded, &section);
    return true;
}

bool SectionsController::UpgradeSnowLiftSlotsLevel(SectionBase& section) {
    ISnowLiftSection* l = section.AsSnowLift();
    if (!l || !l->UpgradeLiftSlotsLevel()) return false;
    EventsController::TriggerEvent(SectionsControllerEvent::SectionUpgraded, &section);
    EventsController::TriggerEvent(SectionsControllerEvent::SectionLiftSlotsLevelUpgraded, &section);
    return true;
}

bool SectionsController::UpgradeToiToiQueueLevel(SectionBase& section) {
    auto* t = dynamic_cast<SectionToiToi*>(&section);
    if (!t || !t->UpgradeQueueLevel()) return false;
    EventsController::TriggerEvent(SectionsControllerEvent::SectionUpgraded, &section);
    EventsController::TriggerEvent(SectionsControllerEvent::ToiToiQueueLevelUpgraded, &section);
    return true;
}

// ----------------------------------------------------------------- prices, maxima, milestones

double SectionsController::GetProfitUpgradeCost(const SectionBase& s) {
    // A result of −1 means the section has no such upgrade, which differs from 0, a price of
    // nothing. Callers have to test for it before they treat the number as a price.
    const UpgradeProfitData* curve = s.Curves().profit;
    const IProfitableSection* p = s.AsProfitable();
    if (!curve || !p) return -1.0;
    const PriceFactors f;
    const double bracket = DiscountBracket(f, s.Type());
    return Price(Discounted(curve->GetUpgradeCost(p->ProfitLevel), bracket, f, s.Type()), "the profit upgrade price", s);
}

double SectionsController::GetStandsUpgradePrice(const SectionBase& s) {
    const UpgradeStandsData* curve = s.Curves().stands;
    const IStandSection* st = s.AsStand();
    if (!curve || !st) return -1.0;
    // Tested in its raw form, since Price would clamp the −1 to 0.
    const double cost = curve->GetUpgradeCost(st->StandsLevel);
    if (cost < 0.0) return -1.0;  // no price for this level: no discount makes one
    const PriceFactors f;
    const double bracket = std::fabs(DiscountBracket(f, s.Type()));
    return Price(Discounted(cost, bracket, f, s.Type()), "the stands upgrade price", s);
}

double SectionsController::GetProcessingUpgradePrice(const SectionBase& s) {
    const UpgradeProcessingData* curve = s.Curves().processing;
    const IUniteProgressableSection* u = s.AsUnite();
    if (!curve || !u) return -1.0;
    const PriceFactors f;
    // Taken as an absolute value, as in the stands price, so a discount bonus above 1 does not
    // produce a negative product.
    const double bracket = std::fabs(DiscountBracket(f, s.Type()));
    return Price(Discounted(curve->GetUpgradeCost(u->ProcessingLevel), bracket, f, s.Type()),
                 "the processing upgrade price", s);
}

// The price of a single stand comes straight from the curve; neither the discount booster nor the
// stand-cost puzzles enter. An index without a stored level gives −1.
double SectionsController::GetProcessingUpgradePrice(const SectionBase& s, int standIndex) {
    const UpgradeProcessingData* curve = s.Curves().processing;
    const ISeparateProgressableSection* e = s.AsSeparate();
    if (!curve || !e || standIndex < 0 || standIndex >= static_cast<int>(e->ProcessingLevels.size())) return -1.0;
    return Price(curve->GetUpgradeCost(e->ProcessingLevels[static_cast<size_t>(standIndex)]), "the stand processing price", s);
}

double SectionsController::GetSnowLiftSpeedUpgradePrice(const SectionBase& s) {
    const UpgradeSnowLiftSpeedData* curve = s.Curves().liftSpeed;
    const ISnowLiftSection* l = s.AsSnowLift();
    if (!curve || !l) return -1.0;
    return Price(curve->GetUpgradeCost(l->LiftSpeedLevel), "the lift speed price", s);
}

double SectionsController::GetSnowLiftSlotsUpgradePrice(const SectionBase& s) {
    const UpgradeSnowLiftSlotsData* curve = s.Curves().liftSlots;
    const ISnowLiftSection* l = s.AsSnowLift();
    if (!curve || !l) return -1.0;
    const double cost = curve->GetUpgradeCost(l->LiftSlotsLevel);
    // The negative cost is returned as −1 before Price can turn it into 0, as in the stands price.
    return cost < 0.0 ? -1.0 : Price(cost, "the lift seats price", s);
}

// Until the toilets are bought, the price asked is their buy price, taken without discounts. From
// then on it is the ordinary stands price with them.
double SectionsController::GetToiToiStandUpgradePrice(const SectionBase& s) {
    if (s.IsBought) return GetStandsUpgradePrice(s);
    return s.data ? Price(s.data->buyPrice, "the buy price", s) : -1.0;
}

double SectionsController::GetToiToiQueueUpgradePrice(const SectionBase& s) {
    const UpgradeToiToiQueueData* curve = s.Curves().toiToiQueue;
    const auto* t = dynamic_cast<const SectionToiToi*>(&s);
    if (!curve || !t) return -1.0;
    const double cost = curve->GetUpgradeCost(t->QueueLevel);
    return cost < 0.0 ? -1.0 : Price(cost, "the toilet queue price", s);
}

// Also false when the curve or the interface is missing, so false alone does not prove that an
// upgrade exists; the −1 of the matching price query does tell. The same holds for the other
// maximum tests that take just a section. Comparing with >= also counts a level beyond the curve's
// maximum as full.
bool SectionsController::HasMaxLevel(const SectionBase& s) {
    const UpgradeProfitData* curve = s.Curves().profit;
    const IProfitableSection* p = s.AsProfitable();
    return curve && p && p->ProfitLevel >= curve->MaxLevel();
}

bool SectionsController::HasMaxStandsLevel(const SectionBase& s) {
    const UpgradeStandsData* curve = s.Curves().stands;
    const IStandSection* st = s.AsStand();
    return curve && st && st->StandsLevel >= curve->MaxLevel();
}

bool SectionsController::HasMaxProcessingLevel(const SectionBase& s) {
    const UpgradeProcessingData* curve = s.Curves().processing;
    const IUniteProgressableSection* u = s.AsUnite();
    return curve && u && u->ProcessingLevel >= curve->MaxLevel();
}

bool SectionsController::HasMaxProcessingLevel(const SectionBase& s, int standIndex) {
    const UpgradeProcessingData* curve = s.Curves().processing;
    const ISeparateProgressableSection* e = s.AsSeparate();
    // A missing curve answers false, in line with the other maximum tests, while an unknown stand
    // answers true.
    if (!curve || !e) return false;
    // A stand the entrance does not have cannot be upgraded.
    if (standIndex < 0 || standIndex >= static_cast<int>(e->ProcessingLevels.size())) return true;
    return e->ProcessingLevels[static_cast<size_t>(standIndex)] >= curve->MaxLevel();
}

bool SectionsController::HasMaxLiftSpeedLevel(const SectionBase& s) {
    const UpgradeSnowLiftSpeedData* curve = s.Curves().liftSpeed;
    const ISnowLiftSection* l = s.AsSnowLift();
    return curve && l && l->LiftSpeedLevel >= curve->MaxLevel();
}

bool SectionsController::HasMaxLiftSlotsLevel(const SectionBase& s) {
    const UpgradeSnowLiftSlotsData* curve = s.Curves().liftSlots;
    const ISnowLiftSection* l = s.AsSnowLift();
    return curve && l && l->LiftSlotsLevel >= curve->MaxLevel();
}

bool SectionsController::HasMaxToiToiQueueLevel(const SectionBase& s) {
    const UpgradeToiToiQueueData* curve = s.Curves().toiToiQueue;
    const auto* t = dynamic_cast<const SectionToiToi*>(&s);
    return curve && t && t->QueueLevel >= curve->MaxLevel();
}

int SectionsController::GetNextBonusProfitLevelNumber(const SectionBase& s) {
    const UpgradeProfitData* curve = s.Curves().profit;
    const IProfitableSection* p = s.AsProfitable();
    // Null either for a section without profit or when the curve names no further milestone; both
    // come back as −1.
    const BonusData* b = curve && p ? curve->GetNextBonusDataByLevel(p->ProfitLevel) : nullptr;
    return b ? b->level : -1;
}

int SectionsController::GetPreviousBonusProfitLevelNumber(const SectionBase& s) {
    const UpgradeProfitData* curve = s.Curves().profit;
    const IProfitableSection* p = s.AsProfitable();
    const BonusData* b = curve && p ? curve->GetPreviousBonusDataByLevel(p->ProfitLevel) : nullptr;
    return b ? b->level : -1;
}

// Looks up the same milestone as GetNextBonusProfitLevelNumber, so the two values belong together
// as long as the level does not change between the calls.
int SectionsController::GetNextBonusProfitLevelMultiplierValue(const SectionBase& s) {
    const UpgradeProfitData* curve = s.Curves().profit;
    const IProfitableSection* p = s.AsProfitable();
    const BonusData* b = curve && p ? curve->GetNextBonusDataByLevel(p->ProfitLevel) : nullptr;
    return b ? b->profitsMultiplier : -1;
}

// ---------------------------------------------------------------------- profit and times

double SectionsController::GetProfit(const SectionBase* section) const {
    // Null gives 0, so a caller without a selection can ask too. A section that is not bought
    // still returns the profit of its current level.
    if (!section) return 0.0;
    return ProfitOf(*section, Factors{}, GetSlalomProfitBonusMultiplier());
}

double SectionsController::GetSlalomProfitBonusMultiplier() const {
    const SectionBase* slalom = slalom_.Get();
    // One bonus for the whole park: it applies to the profit of every section while the slalom is
    // bought, and is the neutral 1 otherwise.
    return slalom && slalom->IsBought ? GlobalSettingsController::Settings().slalomSectionBonusMultiplier : 1.0;
}

float SectionsController::GetProcessingTime(const SectionBase& section) {
    // Clients waiting in long queues ask every frame. The answer is kept with what it depends
    // on: the section's definition and level, its curve's values, the controllers a processing
    // time reads (found again only when the world's objects changed) and their bonuses.
    const IUniteProgressableSection* u = section.AsUnite();
    // Without one common processing level the curve stays null and the zeros below stand in the
    // key, so the −1 of ProcessingTimeOf is cached as well.
    const UpgradeProcessingData* curve = u ? section.Curves().processing : nullptr;
    // The memo sits in the section itself, so each section has one remembered answer, and this
    // method writes to it although the section is const.
    SectionBase::ProcessingMemo& m = section.processingMemo_;
    const void* world = eng::World::CurrentOrNull();
    const int level = u ? u->ProcessingLevel : 0;
    // The curve's two numbers are compared by value, so changing them at run time makes the
    // remembered time invalid even if the definition stays the same object.
    const float base = curve ? curve->baseProcessingTime : 0.0f;
    const float multiplier = curve ? curve->processingLevelBonusMultiplier : 0.0f;
    // All parts of the key must match. An input of ProcessingTimeOf that is missing here would
    // leave clients with an old time after it changed.
    if (m.structure == eng::World::structureVersion() && m.bonuses == BonusVersion::Current() && m.world == world &&
        m.data == section.data && m.level == level && m.base == base && m.multiplier == multiplier)
        return m.value;
    // The values follow the field order of Factors. The four nulls are controllers
    // ProcessingTimeOf does not read, which saves their lookups; if it starts to read one, that
    // pointer has to be filled in here.
    const Factors f{BoostersController::Instance(), EpicUpgradesController::Instance(), nullptr, nullptr, nullptr, nullptr};
    // The time is stored together with the key it was worked out for, so the next call with the
    // same key returns above.
    m = {world, eng::World::structureVersion(), BonusVersion::Current(), section.data, level, base, multiplier,
         ProcessingTimeOf(section, f)};
    return m.value;
}

float SectionsController::GetProcessingTime(const SectionBase& section, int standIndex) {
    // Not remembered, unlike the time of a whole section, so each call looks all the controllers
    // up again.
    return EntranceProcessingTimeOf(section, standIndex, Factors{});
}

float SectionsController::GetEpicUpgradeStaffTrainingBonusMultiplier() { return StaffTraining(Factors{}); }

float SectionsController::GetEpicUpgradeManagerBonusMultiplier(SectionType type) { return Manager(Factors{}, type); }

float SectionsController::GetProcessingTimeWithFastProgressBonus(const SectionBase& section) {
    const float t = GetProcessingTime(section);
    // Without the special bonus controller no bonus is active.
    const SpecialBonusController* bonuses = SpecialBonusController::Instance();
    if (!bonuses || !bonuses->IsFastProgressActive()) return t;
    // A multiplier of 2 turns 6 s into 3 s. A multiplier of 0 gives an infinite result, in which
    // case the plain time is returned.
    const float shown = t / bonuses->CachedFastProgressMultiplier;
    return std::isfinite(shown) ? shown : t;
}

// Sixty seconds divided by the time of one service, times the stands: 5 s on 2 stands gives 12 × 2
// = 24 customers. Whether the section is bought is left to the caller.
float SectionsController::GetCustomersServedPerMinute(const SectionBase& section) {
    const IStandSection* stands = section.AsStand();
    // The curve is tested here because its absence makes the time −1, which Divisor would turn
    // into 0.01 s and thus 6000 customers a minute per stand.
    if (!stands || !section.AsUnite() || !section.Curves().processing) return 0.0f;
    return 60.0f / Divisor(GetProcessingTime(section)) * static_cast<float>(stands->StandsLevel);
}

float SectionsController::GetParkEntranceCustomersServedPerMinute(int standIndex) const {
    const SectionBase* entrance = GetSectionByType(SectionType::ParkEntrance);
    if (!entrance) return 0.0f;
    return 60.0f / Divisor(GetProcessingTime(*entrance, standIndex));
}

float SectionsController::GetTotalParkEntranceCustomersServedPerMinute() const {
    const auto* entrance = GetSectionByType<SectionParkEntrance>(SectionType::ParkEntrance);
    if (!entrance) return 0.0f;
    // One set of controllers serves the whole loop, so the stands are summed without a new lookup
    // for each.
    const Factors f;
    float sum = 0.0f;
    for (int i = 0; i < entrance->StandsCounted(); ++i) sum += 60.0f / Divisor(EntranceProcessingTimeOf(*entrance, i, f));
    return sum;
}

// Adds the bought sections of class SectionUniversal and its subclasses. The park entrance is not
// part of this sum and has a total of its own above.
float SectionsController::GetTotalCustomersServedPerMinute() const {
    float sum = 0.0f;
    for (const auto& ref : Sections)
        if (const auto* u = dynamic_cast<const SectionUniversal*>(ref.Get()); u && u->IsBought) sum += GetCustomersServedPerMinute(*u);
    return sum;
}

double SectionsController::GetEarnPerSecond(const SectionBase& section) const {
    return EarnPerSecondOf(section, Factors{}, GetSlalomProfitBonusMultiplier());
}

double SectionsController::GetMoneyEarningsPerSecond(SectionType type) const {
    const Factors f;
    const double slalom = GetSlalomProfitBonusMultiplier();
    // When a bought paying section of the requested kind exists, the first one's rate is returned
    // as it is, without the global multiplier that scales the sum.
    if (type != SectionType::None)
        for (const auto& ref : Sections) {
            const SectionBase* s = ref.Get();
            if (s && s->IsBought && s->AsProfitable() && s->Type() == type) return EarnPerSecondOf(*s, f, slalom);
        }
    double sum = 0.0;
    for (const auto& ref : Sections) {
        const SectionBase* s = ref.Get();
        if (s && s->IsBought && s->AsProfitable()) sum += EarnPerSecondOf(*s, f, slalom);
    }
    // Scales the park's total alone, so adding up the single rates by hand matches this result
    // only when the multiplier is 1.
    return sum * GlobalSettingsController::Settings().earningsPerSecondMultiplier;
}

// Adds the profit of one service per section. Stands and service times do not enter, so this is
// not an earning rate.
double SectionsController::GetTotalProfit() const {
    const Factors f;
    const double slalom = GetSlalomProfitBonusMultiplier();
    double sum = 0.0;
    for (const auto& ref : Sections) {
        const SectionBase* s = ref.Get();
        if (s && s->IsBought && s->AsProfitable()) sum += ProfitOf(*s, f, slalom);
    }
    return sum;
}

float SectionsController::GetSnowLiftSpeed(const SectionBase& s) {
    const UpgradeSnowLiftSpeedData* curve = s.Curves().liftSpeed;
    const ISnowLiftSection* l = s.AsSnowLift();
    return curve && l ? curve->GetSpeed(l->LiftSpeedLevel) : -1.0f;
}

float SectionsController::GetSnowLiftB2AgentSpeed(const SectionBase& s, float currentAgentSpeed) {
    const UpgradeSnowLiftSpeedData* curve = s.Curves().liftSpeed;
    const ISnowLiftSection* l = s.AsSnowLift();
    if (!curve || !l) return currentAgentSpeed;
    // Scales the rider by how much the lift has gained over its base speed: with a base of 2, a
    // current speed of 3 and a rider at 4, the result is 3 × 4 / 2 = 6. A base of 0 gives a value
    // that is not finite, which the next line logs and turns into 0.
    const float v = curve->GetSpeed(l->LiftSpeedLevel) * currentAgentSpeed / curve->BaseSpeed();
    return static_cast<float>(Finite(v, "the rider speed", s));
}

// --------------------------------------------------------------- the simulation's queries

ProgressableObjective* SectionsController::GetProgressableObjective(SectionType type, bool forceRandom) const {
    // The first section of the kind with service points is taken, and whether it is bought is not
    // asked. Within it a point counts when it is initialised and active in the scene.
    const IProgressableSection* section = nullptr;
    for (const auto& ref : Sections) {
        const SectionBase* s = ref.Get();
        if (s && s->Type() == type && s->AsProgressable()) {
            section = s->AsProgressable();
            break;
        }
    }
    if (!section) {
        eng::Log::Dev("IProgressableSection not found.");
        return nullptr;
    }
    // Reused between calls: a client choosing its next stand allocates nothing.
    static thread_local std::vector<ProgressableObjective*> usable;
    // The buffer still holds the pointers of the last call and has to be emptied before it is
    // filled.
    usable.clear();
    for (const auto& ref : section->ProgressableObjectives)
        if (ProgressableObjective* p = ref.Get(); p && p->IsInitialized && p->gameObject().activeInHierarchy()) usable.push_back(p);
    if (usable.empty()) return nullptr;
    if (forceRandom) return RandomUtil::GetRandom(usable);
    ProgressableObjective* best = usable.front();
    // The strict comparison lets the earlier point win a tie: with 3, 1 and 1 clients the second
    // one is chosen.
    for (ProgressableObjective* p : usable)
        if (p->ClientsCount() < best->ClientsCount()) best = p;
    return best;
}

// Draws a section kind first and a service point within it second, so a kind with many points is
// not favoured over one with few. If the drawn kind has no usable point the result is null; no
// second draw is made.
ProgressableObjective* SectionsController::PickProgressableObjectiveExcept(std::initializer_list<SectionType> exceptGroups,
                                                                           bool forceRandom) const {
    // A buffer apart from the one in GetProgressableObjective, which is called below while this
    // one is in use.
    static thread_local std::vector<SectionType> kinds;
    kinds.clear();
    for (const auto& ref : Sections) {
        const SectionBase* s = ref.Get();
        if (s && s->IsBought && s->AsProgressable() && !Contains(exceptGroups, s->Type())) kinds.push_back(s->Type());
    }
    if (kinds.empty()) return nullptr;
    return GetProgressableObjective(RandomUtil::GetRandom(kinds), forceRandom);
}

ProgressableObjective* SectionsController::GetLeastOccupancyProgressableObjectiveExcept(
    std::initializer_list<SectionType> exceptGroups) const {
    // The least occupied point is sought within one randomly drawn kind, not across the whole
    // park.
    return PickProgressableObjectiveExcept(exceptGroups, false);
}

ProgressableObjective* SectionsController::GetRandomProgressableObjectiveExcept(std::initializer_list<SectionType> exceptGroups) const {
    return PickProgressableObjectiveExcept(exceptGroups, true);
}

// The first section of the kind decides, and a missing index gives null without looking at another
// section. The point is returned whether or not it is active.
ProgressableObjective* SectionsController::GetProgressableStandObjective(SectionType type, int standIndex) const {
    for (const auto& ref : Sections) {
        const SectionBase* s = ref.Get();
        if (!s || s->Type() != type || !s->AsProgressable()) continue;
        for (const auto& p : s->AsProgressable()->ProgressableObjectives)
            if (p && p->StandIndex == standIndex) return p.Get();
        return nullptr;
    }
    return nullptr;
}

NonSectionUsableObjective* SectionsController::GetNonSectionUsableObjectiveByType(NonUsableObjectiveType type) const {
    for (const auto& ref : NonSectionUsableObjectives)
        if (NonSectionUsableObjective* o = ref.Get(); o && o->Type() == type) return o;
    eng::Log::Dev("NonSectionUsableObjective not found.");
    return nullptr;
}

std::vector<SectionBase*> SectionsController::GetSectionsOrderByAvgQueueOccupacy(const std::vector<SectionType>& exceptTypes) const {
    std::vector<SectionBase*> out;
    for (const auto& ref : Sections) {
        SectionBase* s = ref.Get();
        if (s && s->IsBought && s->AsProgressable() && !Contains(exceptTypes, s->Type())) out.push_back(s);
    }
    // Ascending, so the section with the shortest average queue comes first; equal averages keep
    // the list order.
    std::stable_sort(out.begin(), out.end(), [](const SectionBase* a, const SectionBase* b) {
        return a->AsProgressable()->AvgProgressablesQueue() < b->AsProgressable()->AvgProgressablesQueue();
    });
    return out;
}

// Evens out queues after a new stand opens by taking one client per pass from the fullest point to
// the emptiest.
void SectionsController::ShuffleClientsInQueues(SectionBase& section) {
    IProgressableSection* p = section.AsProgressable();
    if (!p) return;
    // The average is cut to a whole number: 2.7 clients per point allow two passes, and an average
    // below 1 moves nobody.
    const int passes = static_cast<int>(p->AvgProgressablesQueue());
    std::vector<const ClientAgent*> reserved;
    for (int pass = 0; pass < passes; ++pass) {
        // Sorted again in each pass, because the previous move changed the counts.
        const auto ordered = p->ProgressableObjectivesOrderByClientsCount();
        if (ordered.empty()) continue;
        ProgressableObjective* fullest = ordered.back();
        ProgressableObjective* emptiest = ordered.front();
        // With a single service point both ends are the same object and there is nowhere to move a
        // client to.
        if (fullest == emptiest) continue;
        ClientAgent* moved = nullptr;
        const auto& clients = fullest->GetClients();
        // Searched from the back, so the client picked is the last one in the list that can leave.
        // The loop only picks; the move follows after it, because clients refers to the point's
        // own list, which a move may change.
        for (auto it = clients.rbegin(); it != clients.rend() && !moved; ++it) {
            ClientAgent* c = it->Get();
            // A client already moved in an earlier pass is passed over, so nobody is sent from
            // queue to queue within one shuffle.
            if (!c || std::find(reserved.begin(), reserved.end(), c) != reserved.end()) continue;
            const ProgressableObjective* target = c->ProgressableTarget.Get();
            // A client being served, whether at its own target or at the fullest point, stays
            // where it is.
            if ((target && target->IsBusy(c)) || fullest->IsBusy(c)) continue;
            moved = c;
        }
        if (!moved) continue;
        reserved.push_back(moved);
        moved->ResetProgressableTarget();
        moved->SetProgressableObjective(emptiest, true);
    }
}

SectionSnowLift* SectionsController::GetSnowLiftToMoveUp(slopeside::FloorType from) const {
    // Relies on neighbouring floors having consecutive FloorType values: from floor value 1 it
    // finds a lift whose upper floor is 2. Whether that lift is bought is not tested.
    for (const auto& ref : Sections)
        if (auto* l = dynamic_cast<SectionSnowLift*>(ref.Get()); l && static_cast<int>(l->FloorAbove()) == static_cast<int>(from) + 1)
            return l;
    return nullptr;
}

SectionSnowLift* SectionsController::GetSnowLiftToMoveDown(slopeside::FloorType from) const {
    // The mirror image of the search upwards: from floor value 2 it finds a lift whose lower floor
    // is 1. The first match in list order wins.
    for (const auto& ref : Sections)
        if (auto* l = dynamic_cast<SectionSnowLift*>(ref.Get()); l && static_cast<int>(l->FloorUnder()) + 1 == static_cast<int>(from))
            return l;
    return nullptr;
}

void SectionsController::ResetSections() {
    // Resets the sections in place. The list, the selection and the slalom reference stay as they
    // are, and no event is raised here.
    for (const auto& ref : Sections)
        if (SectionBase* s = ref.Get()) s->ResetSection();
}

}  // namespace slopeside
