#pragma once
#include <string>
#include <vector>

#include "game/economy/UpgradeOffer.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Every purchase made through a panel's button this run, whoever pressed it (a player, a script
// or the autoplayer): when, what (in the player's words) and the price paid. Reports read it;
// nothing in the game does.
class PurchaseHistory : public MonoSingleton<PurchaseHistory> {
public:
    struct Entry {
        double t = 0.0;
        std::string what;  // "Snack Automat profit level 3", "buy Ski Rental", "parking spaces level 2"
        double price = 0.0;
    };

    // Records a purchase the offer has just made: `levelBefore` is the level it showed.
    void Record(const UpgradeOffer& offer, int levelBefore, double price);
    const std::vector<Entry>& Entries() const { return entries_; }

    // The purchase as the player reads it, with the section's display name from the locale.
    static std::string Describe(const UpgradeOffer& offer, int levelBefore);

private:
    std::vector<Entry> entries_;
};

}  // namespace slopeside
