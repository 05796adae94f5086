#pragma once
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "game/economy/SectionType.h"
#include "game/economy/UpgradeData.h"
#include "game/foundation/DataAssets.h"

namespace slopeside {

// The definition of one section of a resort: its kind, price, flags, the objects that show it
// and its upgrade curves. Its Guid keys the section's save record.
class SectionData : public GuidDataAsset {
public:
    SectionType type = SectionType::None;
    std::string icon;
    std::string sectionName;
    std::string sectionDescription;
    double buyPrice = 0.0;
    bool isBoughtOnStart = false;
    bool isVisibleInSectionBuildView = false;
    bool isVisibleInStatsView = false;
    std::string buildViewDescription;
    std::vector<const eng::Template*> nonProfitTemplate;  // one per resort
    std::vector<const eng::Template*> notBoughtTemplate;  // one per resort
    std::vector<const BaseUpgradeData*> upgradeDatas;     // at most one curve of each kind

    template <class V> void Reflect(V& v) {
        v.Required("guid", Guid);
        v.Required("sectionType", type);  // "type" names the asset type in content
        v("icon", icon);
        v("sectionName", sectionName);
        v("sectionDescription", sectionDescription);
        v("buyPrice", buyPrice);
        v("isBoughtOnStart", isBoughtOnStart);
        v("isVisibleInSectionBuildView", isVisibleInSectionBuildView);
        v("isVisibleInStatsView", isVisibleInStatsView);
        v("buildViewDescription", buildViewDescription);
        v("nonProfitTemplate", nonProfitTemplate);
        v("notBoughtTemplate", notBoughtTemplate);
        v("upgradeDatas", upgradeDatas);
    }

    SectionType Type() const { return type; }
    double BuyPrice() const { return buyPrice; }
    bool IsBoughtOnStart() const { return isBoughtOnStart; }
    const eng::Template* GetNonProfitTemplate() const { return GetTemplateForCurrentResort(nonProfitTemplate); }
    const eng::Template* GetNotBoughtTemplate() const { return GetTemplateForCurrentResort(notBoughtTemplate); }

    // The first curve that is a T (or derives from it): asking the toilets for the processing
    // curve yields their toilet processing curve.
    template <class T> const T* GetUpgradeType() const {
        for (const BaseUpgradeData* u : upgradeDatas)
            if (const T* t = dynamic_cast<const T*>(u)) return t;
        return nullptr;
    }
};

}  // namespace slopeside
