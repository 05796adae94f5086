/*
 * Ties the component classes of the purchase panels and their rows to string names in the type
 * registry, each under a string equal to its class name.
 */
#include "game/ui/PanelTypes.h"

#include "game/ui/BuildSectionView.h"
#include "game/ui/StatsView.h"
#include "game/ui/UpgradeParkingView.h"
#include "game/ui/UpgradeSectionViews.h"
#include "game/ui/UpgradeViewItems.h"

namespace slopeside {

void RegisterPanelTypes(eng::TypeRegistry& r) {
    // The string is the key and the template argument is the class behind it. Renaming a class
    // therefore doesn't require a new string, while a new panel or row class needs its own line
    // here.
    r.RegisterComponent<UpgradeViewItem>("UpgradeViewItem");
    r.RegisterComponent<UpgradeViewItemStandsUniversal>("UpgradeViewItemStandsUniversal");
    r.RegisterComponent<UpgradeViewItemToiToiQueue>("UpgradeViewItemToiToiQueue");
    r.RegisterComponent<UpgradeParkEntranceStandItem>("UpgradeParkEntranceStandItem");
    r.RegisterComponent<UpgradeSectionUniversalView>("UpgradeSectionUniversalView");
    r.RegisterComponent<UpgradeSectionParkEntranceView>("UpgradeSectionParkEntranceView");
    r.RegisterComponent<UpgradeSectionSnowLiftView>("UpgradeSectionSnowLiftView");
    r.RegisterComponent<UpgradeSectionToiToiView>("UpgradeSectionToiToiView");
    r.RegisterComponent<UpgradeParkingView>("UpgradeParkingView");
    r.RegisterComponent<BuildSectionView>("BuildSectionView");
    r.RegisterComponent<BuildSectionViewItem>("BuildSectionViewItem");
    r.RegisterComponent<StatsView>("StatsView");
    r.RegisterComponent<StatsViewItem>("StatsViewItem");
    r.RegisterComponent<StatsViewItemBar>("StatsViewItemBar");
}

}  // namespace slopeside
