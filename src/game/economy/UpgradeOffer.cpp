/*
 * Answers four questions about one offer: what level it is at, whether it is at its maximum, what
 * it costs and how to buy it, each through a switch on the kind. Refresh stores the first three
 * answers; Available judges the stored figures against the current wallet and ownership, while Buy
 * checks the stored level against the live one before Perform calls the controller. Valid guards
 * the Live methods, so their switches may dereference the section part the kind needs. A kind with
 * no case in Valid counts as invalid: level 0, at maximum, price -1.
 */
#include "game/economy/UpgradeOffer.h"

#include <algorithm>
#include <cmath>

#include "game/economy/ParkingController.h"
#include "game/economy/PurchaseHistory.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/GameController.h"

namespace slopeside {
namespace {

// Parking kinds are served by the parking controller instead of a section, so Valid and the Live
// methods branch on this before they look at section_.
bool IsParking(OfferKind k) { return k == OfferKind::ParkingSpaces || k == OfferKind::ParkingAdvertising; }

const Parking* TheParking() {
    const ParkingController* pc = ParkingController::Instance();
    return pc ? pc->Parking() : nullptr;
}

}  // namespace

// The figures are filled in at once, so Available can be asked without a separate Refresh. A
// default-constructed offer starts at its maximum with price -1 instead, which keeps it
// unavailable.
UpgradeOffer::UpgradeOffer(OfferKind kind, SectionBase* section, int standIndex)
    : kind_(kind), section_(section), standIndex_(standIndex) {
    Refresh();
}

// Worked out afresh on each call, because section_ can give null and the parking may be absent.
bool UpgradeOffer::Valid() const {
    if (IsParking(kind_)) return TheParking() != nullptr;
    const SectionBase* s = section_.Get();
    if (!s) return false;
    switch (kind_) {
        case OfferKind::Profit: return s->AsProfitable();
        case OfferKind::Stands: return s->AsStand();
        case OfferKind::Processing: return s->AsUnite();
        case OfferKind::StandProcessing: return s->AsSeparate();
        case OfferKind::LiftSpeed:
        case OfferKind::LiftSlots: return s->AsSnowLift();
        case OfferKind::ToiToiStands:
        case OfferKind::ToiToiProcessing:
        // This type test is what makes the static_cast to SectionToiToi in LiveLevel legal.
        case OfferKind::ToiToiQueue: return dynamic_cast<const SectionToiToi*>(s) != nullptr;
        case OfferKind::BuySection: return s->Data() != nullptr;
        default: return false;
    }
}

int UpgradeOffer::LiveLevel() const {
    if (!Valid()) return 0;
    if (IsParking(kind_)) {
        const Parking* p = TheParking();
        return kind_ == OfferKind::ParkingSpaces ? p->Level : p->AdvertisingLevel;
    }
    const SectionBase& s = *section_;
    switch (kind_) {
        case OfferKind::Profit: return s.AsProfitable()->ProfitLevel;
        case OfferKind::Stands: return s.AsStand()->StandsLevel;
        case OfferKind::Processing:
        case OfferKind::ToiToiProcessing: return s.AsUnite()->ProcessingLevel;
        case OfferKind::StandProcessing: {
            const auto& levels = s.AsSeparate()->ProcessingLevels;
            // An index outside the list reads as level 0: with three levels, 0 to 2 give their own
            // value, while -1 and 3 give 0.
            return standIndex_ >= 0 && standIndex_ < static_cast<int>(levels.size()) ? levels[static_cast<size_t>(standIndex_)] : 0;
        }
        case OfferKind::LiftSpeed: return s.AsSnowLift()->LiftSpeedLevel;
        case OfferKind::LiftSlots: return s.AsSnowLift()->LiftSlotsLevel;
        // Buying the toilets and adding a cabin are steps of one button: not owned counts as 0.
        case OfferKind::ToiToiStands: return s.IsBought ? s.AsStand()->StandsLevel : 0;
        case OfferKind::ToiToiQueue: return static_cast<const SectionToiToi&>(s).QueueLevel;
        case OfferKind::BuySection: return s.IsBought ? 1 : 0;
        default: return 0;
    }
}

// An invalid offer counts as being at its maximum, the value that shuts off both Available and
// Buy.
bool UpgradeOffer::LiveAtMax() const {
    if (!Valid()) return true;
    if (IsParking(kind_)) {
        const Parking* p = TheParking();
        return kind_ == OfferKind::ParkingSpaces ? p->HasMaxLevel() : p->HasMaxAdvertisingLevel();
    }
    const SectionBase& s = *section_;
    switch (kind_) {
        case OfferKind::Profit: return SectionsController::HasMaxLevel(s);
        case OfferKind::Stands: return SectionsController::HasMaxStandsLevel(s);
        case OfferKind::Processing:
        case OfferKind::ToiToiProcessing: return SectionsController::HasMaxProcessingLevel(s);
        case OfferKind::StandProcessing: return SectionsController::HasMaxProcessingLevel(s, standIndex_);
        case OfferKind::LiftSpeed: return SectionsController::HasMaxLiftSpeedLevel(s);
        case OfferKind::LiftSlots: return SectionsController::HasMaxLiftSlotsLevel(s);
        // Toilets not yet owned are never at their maximum, whatever their stand level, or the
        // button could not sell the toilets themselves.
        case OfferKind::ToiToiStands: return s.IsBought && SectionsController::HasMaxStandsLevel(s);
        case OfferKind::ToiToiQueue: return SectionsController::HasMaxToiToiQueueLevel(s);
        case OfferKind::BuySection: return s.IsBought;
        default: return true;
    }
}

// A negative result means there is no price, since Available and Buy both demand at least 0. Zero
// is a real price: free.
double UpgradeOffer::LivePrice() const {
    if (!Valid()) return -1.0;
    if (IsParking(kind_)) {
        // Not null here: Valid has just found a parking through this same instance.
        const ParkingController* pc = ParkingController::Instance();
        return kind_ == OfferKind::ParkingSpaces ? pc->GetSpaceUpgradeCost() : pc->GetAdvertisingUpgradeCost();
    }
    const SectionBase& s = *section_;
    switch (kind_) {
        case OfferKind::Profit: return SectionsController::GetProfitUpgradeCost(s);
        case OfferKind::Stands: return SectionsController::GetStandsUpgradePrice(s);
        case OfferKind::Processing:
        case OfferKind::ToiToiProcessing: return SectionsController::GetProcessingUpgradePrice(s);
        case OfferKind::StandProcessing: return SectionsController::GetProcessingUpgradePrice(s, standIndex_);
        case OfferKind::LiftSpeed: return SectionsController::GetSnowLiftSpeedUpgradePrice(s);
        case OfferKind::LiftSlots: return SectionsController::GetSnowLiftSlotsUpgradePrice(s);
        case OfferKind::ToiToiStands: return SectionsController::GetToiToiStandUpgradePrice(s);
        case OfferKind::ToiToiQueue: return SectionsController::GetToiToiQueueUpgradePrice(s);
        // A negative buyPrice becomes 0, a free section; passed on as it is, it would read as no
        // price and block the row.
        case OfferKind::BuySection: return std::max(0.0, s.Data()->buyPrice);
        default: return -1.0;
    }
}

void UpgradeOffer::Refresh() {
    level_ = LiveLevel();
    atMax_ = LiveAtMax();
    price_ = LivePrice();
    // Infinity would pass the price >= 0 test, so it is turned into the no-price value along with
    // NaN.
    if (!std::isfinite(price_)) price_ = -1.0;
}

// What the kind asks besides the level and the money: the toilets owned for their processing
// and queue; for a build row, the section before it in the build order owned.
bool UpgradeOffer::Precondition() const {
    const SectionBase* s = section_.Get();
    switch (kind_) {
        case OfferKind::ToiToiProcessing:
        case OfferKind::ToiToiQueue: return s && s->IsBought;
        case OfferKind::BuySection: {
            const SectionsController* sc = SectionsController::Instance();
            const SectionBase* previous = sc && s ? sc->GetPreviousSection(*s) : nullptr;
            // A section with no predecessor fails here, so this kind of offer cannot buy it.
            return previous && previous->IsBought;
        }
        // Stand indexes count from 0: with StandsLevel 2, stands 0 and 1 pass and stand 2 has to
        // be added first.
        case OfferKind::StandProcessing: return s && s->IsBought && standIndex_ >= 0 && standIndex_ < s->AsStand()->StandsLevel;
        case OfferKind::ParkingSpaces:
        case OfferKind::ParkingAdvertising: return true;
        // ToiToiStands passes without ownership because its first step is the purchase of the
        // section.
        default: return s && (s->IsBought || kind_ == OfferKind::ToiToiStands);
    }
}

bool UpgradeOffer::Available() const {
    const GameController* wallet = GameController::Instance();
    return wallet && !atMax_ && price_ >= 0.0 && wallet->HasMoney(price_) && Precondition();
}

bool UpgradeOffer::Buy() {
    GameController* wallet = GameController::Instance();
    // Compares the live level with the stored one. If two offers show level 3 and the first is
    // bought, the second finds level 4 live, buys nothing and only refreshes. The wallet is tested
    // first because HasMoney is called on it later in the chain.
    const bool ready = wallet && Valid() && price_ >= 0.0 && LiveLevel() == level_ && !LiveAtMax() &&
                       wallet->HasMoney(price_) && Precondition();
    // Copies keep the payment and the history entry at the figures shown at the press, even if
    // this offer is refreshed while Perform runs.
    const double shown = price_;
    const int levelBefore = level_;
    // Perform comes before the payment, so a refusal by the controller costs nothing.
    const bool bought = ready && Perform();
    if (bought) {
        wallet->RemoveMoney(shown);
        if (PurchaseHistory* history = PurchaseHistory::Instance()) history->Record(*this, levelBefore, shown);
    }
    // Also runs after a failed press, so that a stale level or price is replaced before the next
    // one.
    Refresh();
    return bought;
}

// Passes on the controller's own report of success, on which Buy bases the payment. A missing
// controller or section gives false.
bool UpgradeOffer::Perform() const {
    SectionsController* sc = SectionsController::Instance();
    ParkingController* pc = ParkingController::Instance();
    SectionBase* s = section_.Get();
    switch (kind_) {
        case OfferKind::ParkingSpaces: return pc && pc->UpgradeLevel();
        case OfferKind::ParkingAdvertising: return pc && pc->UpgradeAdvertisingLevel();
        default: break;
    }
    if (!sc || !s) return false;
    switch (kind_) {
        case OfferKind::Profit: return sc->UpgradeProfitsLevel(*s);
        case OfferKind::Stands: return sc->UpgradeStandsLevel(*s);
        case OfferKind::Processing:
        case OfferKind::ToiToiProcessing: return sc->UpgradeProcessingLevel(*s);
        case OfferKind::StandProcessing: return sc->UpgradeProcessingLevel(*s, standIndex_);
        case OfferKind::LiftSpeed: return sc->UpgradeSnowLiftSpeedLevel(*s);
        case OfferKind::LiftSlots: return sc->UpgradeSnowLiftSlotsLevel(*s);
        // Splits on IsBought as LiveLevel does, so the step performed matches the level shown.
        case OfferKind::ToiToiStands: return s->IsBought ? sc->UpgradeStandsLevel(*s) : sc->BuySection(*s);
        case OfferKind::ToiToiQueue: return sc->UpgradeToiToiQueueLevel(*s);
        case OfferKind::BuySection: return sc->BuySection(*s);
        default: return false;
    }
}

}  // namespace slopeside
