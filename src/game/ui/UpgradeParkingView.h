/*
 * Declares a panel made of handles and colours that content fills in through Reflect. It keeps no
 * copy of the parking's figures: Refresh reads them anew and rewrites the panel, while
 * UpdateButtons touches only the two rows' buttons.
 */
#pragma once
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/Payload.h"
#include "game/ui/BaseView.h"
#include "game/ui/UpgradeViewItems.h"

namespace slopeside {

// The parking panel, opened by a tap on the parking: its spaces and advertising levels, the
// places, the cars per minute and the occupancy, and the two upgrade rows.
class UpgradeParkingView : public BaseView {
public:
    eng::Ref<eng::Text> levelCountText, spacesCountText, carsEntryCountText, occupacyCountText, advertisingLevelCountText;
    eng::Ref<UpgradeViewItem> upgradeSpacesItem, upgradeAdvertisingItem;
    eng::Ref<eng::Image> occupacyBar;
    // Bar colours as red, green, blue and alpha from 0 to 1, blue, orange and red unless content
    // sets others.
    eng::Vec4 low{0.29f, 0.62f, 0.96f, 1.0f};
    eng::Vec4 medium{0.97f, 0.6f, 0.2f, 1.0f};
    eng::Vec4 high{0.9f, 0.22f, 0.2f, 1.0f};
    eng::Ref<eng::Button> closeButton;

    template <class V> void Reflect(V& v) {
        // Keeps the base view's own fields open to content as well.
        BaseView::Reflect(v);
        v("levelCountText", levelCountText);
        v("spacesCountText", spacesCountText);
        v("carsEntryCountText", carsEntryCountText);
        v("occupacyCountText", occupacyCountText);
        v("advertisingLevelCountText", advertisingLevelCountText);
        v("upgradeSpacesItem", upgradeSpacesItem);
        v("upgradeAdvertisingItem", upgradeAdvertisingItem);
        v("occupacyBar", occupacyBar);
        v("low", low);
        v("medium", medium);
        v("high", high);
        v("closeButton", closeButton);
    }

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnBeforeShowing() override;
    void Refresh();
    void UpdateButtons();

private:
    void OnParkingClicked(const Payload&);
    void OnCarsChanged(const Payload&);
    // What AddListener returned, kept so that OnDestroy can remove that same listener.
    int closeListener_ = 0;
};

}  // namespace slopeside
