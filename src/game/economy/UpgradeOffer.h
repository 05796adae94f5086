#pragma once
#include "engine/core/Ref.h"
#include "game/economy/SectionBase.h"

namespace slopeside {

// What a purchase button of the upgrade, build and parking panels sells.
enum class OfferKind {
    Profit,
    Stands,
    Processing,
    StandProcessing,  // one park entrance stand's processing level
    LiftSpeed,
    LiftSlots,
    ToiToiStands,      // buys the toilets while they are not owned, else adds a cabin
    ToiToiProcessing,  // needs the toilets owned
    ToiToiQueue,       // needs the toilets owned
    BuySection,        // a build panel row
    ParkingSpaces,
    ParkingAdvertising,
};

// One purchase button's figures: the level, whether it is at its maximum and the price, read
// at the panel's last refresh and shown until the next one. The press re-checks everything
// against the live state before anything is bought, and pays the shown price only when the
// controller reports that the purchase happened:
//   - the wallet holds the shown price,
//   - the level has not moved since the refresh (else the shown price is not this level's:
//     the offer refreshes and nothing is bought),
//   - the level is below its maximum (for a build row: the section is not owned, and the one
//     before it in the build order is),
// so two presses in one frame never buy more than the wallet pays for, nor pay for nothing.
class UpgradeOffer {
public:
    UpgradeOffer() = default;
    UpgradeOffer(OfferKind kind, SectionBase* section, int standIndex = 0);

    OfferKind Kind() const { return kind_; }
    SectionBase* Section() const { return section_.Get(); }
    int StandIndex() const { return standIndex_; }

    // Reads the level, the maximum and the price from the controllers.
    void Refresh();
    // Figures of the last refresh.
    int Level() const { return level_; }
    bool AtMax() const { return atMax_; }
    double Price() const { return price_; }
    // Whether the button is enabled (the tutorial lock aside): below the maximum, the price
    // known, the wallet holding it and, where the kind needs it, the section owned (for a
    // build row: the previous section owned).
    bool Available() const;
    // The press: re-checks, buys, pays the shown price, refreshes. True when it bought.
    bool Buy();

private:
    bool Valid() const;
    int LiveLevel() const;
    bool LiveAtMax() const;
    double LivePrice() const;
    bool Precondition() const;
    bool Perform() const;

    OfferKind kind_ = OfferKind::Profit;
    eng::Ref<SectionBase> section_;
    int standIndex_ = 0;
    int level_ = 0;
    bool atMax_ = true;
    double price_ = -1.0;
};

}  // namespace slopeside
