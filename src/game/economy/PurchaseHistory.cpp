/*
 * Turns a completed purchase into a line of text and appends it to the run's list with the time
 * and price. The text is built when the purchase is recorded, so later changes to the section or
 * the locale do not alter earlier entries.
 */
#include "game/economy/PurchaseHistory.h"

#include <fmt/format.h>

#include "engine/time/Time.h"
#include "engine/ui/Locale.h"
#include "game/economy/SectionType.h"

namespace slopeside {

std::string PurchaseHistory::Describe(const UpgradeOffer& offer, int levelBefore) {
    std::string name;
    if (const SectionBase* s = offer.Section()) {
        const std::string id = SectionTypeName(s->Type());
        const std::string term = "Section" + id + "Name";
        // Falls back to the section type's name when the locale lacks the term. Offers without a
        // section keep an empty name, which the parking texts do not use.
        name = eng::Locale::Has(term) ? eng::Locale::Term(term) : id;
    }
    // The texts show the level reached, not the one before: levelBefore 4 reads as level 5.
    const int next = levelBefore + 1;
    switch (offer.Kind()) {
        case OfferKind::BuySection: return "buy " + name;
        case OfferKind::Profit: return fmt::format("{} profit level {}", name, next);
        case OfferKind::Stands: return fmt::format("{} stands {}", name, next);
        // Going from 0 stands to the first one reads as buying the section; from 1 on it reads as
        // a stands upgrade.
        case OfferKind::ToiToiStands: return levelBefore == 0 ? "buy " + name : fmt::format("{} stands {}", name, next);
        case OfferKind::Processing:
        case OfferKind::ToiToiProcessing: return fmt::format("{} processing level {}", name, next);
        case OfferKind::StandProcessing:
            // Stand indices start at 0 but are shown from 1, so index 0 reads as "stand 1".
            return fmt::format("{} stand {} processing level {}", name, offer.StandIndex() + 1, next);
        case OfferKind::LiftSpeed: return fmt::format("{} speed level {}", name, next);
        case OfferKind::LiftSlots: return fmt::format("{} seats level {}", name, next);
        case OfferKind::ToiToiQueue: return fmt::format("{} queue level {}", name, next);
        case OfferKind::ParkingSpaces: return fmt::format("parking spaces level {}", next);
        case OfferKind::ParkingAdvertising: return fmt::format("parking advertising level {}", next);
    }
    // Reached only for a kind without a case above; the bare section name is the fallback.
    return name;
}

void PurchaseHistory::Record(const UpgradeOffer& offer, int levelBefore, double price) {
    entries_.push_back({eng::Time::time(), Describe(offer, levelBefore), price});
}

}  // namespace slopeside
