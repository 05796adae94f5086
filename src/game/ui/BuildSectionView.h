#pragma once
#include <vector>

#include "engine/core/Template.h"
#include "engine/ui/Widgets.h"
#include "game/economy/UpgradeOffer.h"
#include "game/foundation/Payload.h"
#include "game/ui/BaseView.h"

namespace slopeside {

class SectionBase;

// One row of the build panel: a section's name, description, price and build button, or its
// bought picture once it is owned.
class BuildSectionViewItem : public eng::Component {
public:
    eng::Ref<eng::Text> title, description, buyPrice;
    eng::Ref<eng::Image> boughtImage, icon;
    eng::Ref<eng::Button> buildButton;

    template <class V> void Reflect(V& v) {
        v("title", title);
        v("description", description);
        v("buyPrice", buyPrice);
        v("boughtImage", boughtImage);
        v("icon", icon);
        v("buildButton", buildButton);
    }

    void Awake() override;
    void OnDestroy() override;
    void Set(SectionBase* section);
    // Texts, icon and state.
    void Refresh();
    // What changes while the panel is open: the build button (enabled with the money and the
    // previous section owned; shown until bought) and the bought picture.
    void UpdateState();
    // The build button's handler: buys through the offer's checks (not owned, the previous
    // section owned, the price in the wallet), then refreshes.
    bool Build();

    SectionBase* Section() const { return offer_.Section(); }
    eng::Button* BuildButton() const { return buildButton.Get(); }

private:
    UpgradeOffer offer_;
    int listener_ = 0;
};

// The resort's shop of sections, opened by a tap on the office: one row per buildable section
// in the build order.
class BuildSectionView : public BaseView {
public:
    const eng::Template* rowTemplate = nullptr;
    eng::Ref<eng::SceneObject> content;
    eng::Ref<eng::Button> closeButton, statsButton;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        v.Required("rowTemplate", rowTemplate);
        v("content", content);
        v("closeButton", closeButton);
        v("statsButton", statsButton);
    }

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnBeforeShowing() override;

    const std::vector<eng::Ref<BuildSectionViewItem>>& Items() const { return items_; }
    // The row of that kind, or none.
    BuildSectionViewItem* GetItemBySectionType(SectionType type) const;
    void RefreshRows();

private:
    void CreateRows(const Payload&);
    void OnSectionBought(const Payload&);
    void OnGameReseted(const Payload&);
    void OnClickableClicked(const Payload&);
    std::vector<eng::Ref<BuildSectionViewItem>> items_;
    int closeListener_ = 0, statsListener_ = 0;
};

}  // namespace slopeside
