#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/Payload.h"
#include "game/ui/BaseView.h"
#include "game/ui/UpgradeViewItems.h"

namespace slopeside {

class SectionBase;

// The upgrade panels, one per section class. Each opens when the player taps a section of its
// class (the sections controller's selection), refreshes before it shows and after every
// press, and while visible enables its buttons at every physics step from the prices of the
// last refresh and the wallet as it is now. Every press goes through its row's offer, which
// checks the wallet, the level and the maximum again.
class UpgradeSectionView : public BaseView {
public:
    eng::Ref<eng::Text> buildingNameText;
    eng::Ref<eng::Image> levelImage;
    eng::Ref<eng::Button> closeButton;

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnBeforeShowing() override;

    SectionBase* Section() const { return section_.Get(); }
    // Where the tutorial's hand points to close the panel.
    eng::Button* CloseButton() const { return closeButton.Get(); }
    // Fills every text and row from the section.
    virtual void Refresh() = 0;

protected:
    template <class V> void ReflectCommon(V& v) {
        v("buildingNameText", buildingNameText);
        v("levelImage", levelImage);
        v("closeButton", closeButton);
    }
    // Whether the panel opens for this section.
    virtual bool Accepts(const SectionBase& section) const = 0;
    virtual void OpenSelf() = 0;
    // Enables the buttons (every physics step while visible).
    virtual void UpdateButtons() = 0;
    // Binds a row and makes its presses refresh the panel.
    void BindItem(UpgradeViewItem* item, OfferKind kind, int standIndex = 0);
    void SetText(const eng::Ref<eng::Text>& text, const std::string& literal);
    void OnSelectionChanged(const Payload&);

    eng::Ref<SectionBase> section_;

private:
    int closeListener_ = 0;
};

class UpgradeSectionUniversalView : public UpgradeSectionView {
public:
    eng::Ref<eng::Text> levelCountText, upgradeDescriptionText, standsCountText, processingTimeText, nextBonusLevelText,
        profitsText, customersServedCountText, processingLevelCountText;
    eng::Ref<UpgradeViewItem> upgradeProfitItem;
    eng::Ref<UpgradeViewItemStandsUniversal> upgradeViewItemStandsUniversal;
    eng::Ref<UpgradeViewItem> upgradeProcessingSpeedItem;
    eng::Ref<eng::ProgressBar> nextBonusProgressBar;
    eng::Ref<eng::SceneObject> nextBonusContainer;
    eng::Ref<eng::Button> btnPrevious, btnNext;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        ReflectCommon(v);
        v("levelCountText", levelCountText);
        v("upgradeDescriptionText", upgradeDescriptionText);
        v("standsCountText", standsCountText);
        v("processingTimeText", processingTimeText);
        v("nextBonusLevelText", nextBonusLevelText);
        v("profitsText", profitsText);
        v("customersServedCountText", customersServedCountText);
        v("processingLevelCountText", processingLevelCountText);
        v("upgradeProfitItem", upgradeProfitItem);
        v("upgradeViewItemStandsUniversal", upgradeViewItemStandsUniversal);
        v("upgradeProcessingSpeedItem", upgradeProcessingSpeedItem);
        v("nextBonusProgressBar", nextBonusProgressBar);
        v("nextBonusContainer", nextBonusContainer);
        v("btnPrevious", btnPrevious);
        v("btnNext", btnNext);
    }

    void Awake() override;
    void OnDestroy() override;
    void Refresh() override;
    UpgradeViewItem* UpgradeProfitItem() const { return upgradeProfitItem.Get(); }
    UpgradeViewItem* UpgradeProcessingItem() const { return upgradeProcessingSpeedItem.Get(); }
    // Hides the panel at once and opens it for the previous (next) bought universal section.
    void ShowPrevious();
    void ShowNext();

protected:
    bool Accepts(const SectionBase& section) const override;
    void OpenSelf() override;
    void UpdateButtons() override;

private:
    void OnBoosterUpgraded(const Payload&);
};

class UpgradeSectionParkEntranceView : public UpgradeSectionView {
public:
    eng::Ref<eng::Text> levelCountText, standsText, customersServedCountText, nextBonusLevelText, profitsText;
    eng::Ref<UpgradeViewItem> upgradeProfitItem;
    eng::Ref<UpgradeViewItem> upgradeAddStandItem;
    const eng::Template* standItemTemplate = nullptr;  // one row of UpgradeParkEntranceStandItem
    eng::Ref<eng::SceneObject> content;                 // where the stand rows go
    eng::Ref<eng::ProgressBar> nextBonusProgressBar;
    eng::Ref<eng::SceneObject> nextBonusContainer;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        ReflectCommon(v);
        v("levelCountText", levelCountText);
        v("standsText", standsText);
        v("customersServedCountText", customersServedCountText);
        v("nextBonusLevelText", nextBonusLevelText);
        v("profitsText", profitsText);
        v("upgradeProfitItem", upgradeProfitItem);
        v("upgradeAddStandItem", upgradeAddStandItem);
        v.Required("standItemTemplate", standItemTemplate);
        v("content", content);
        v("nextBonusProgressBar", nextBonusProgressBar);
        v("nextBonusContainer", nextBonusContainer);
    }

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Refresh() override;
    UpgradeViewItem* UpgradeProfitItem() const { return upgradeProfitItem.Get(); }
    UpgradeParkEntranceStandItem* UpgradeStandItem1() const { return standItems_.empty() ? nullptr : standItems_.front().Get(); }
    const std::vector<eng::Ref<UpgradeParkEntranceStandItem>>& StandItems() const { return standItems_; }

protected:
    bool Accepts(const SectionBase& section) const override;
    void OpenSelf() override;
    void UpdateButtons() override;

private:
    void CreateStandRows();
    void OnGameReseted(const Payload&);
    std::vector<eng::Ref<UpgradeParkEntranceStandItem>> standItems_;
};

class UpgradeSectionSnowLiftView : public UpgradeSectionView {
public:
    eng::Ref<eng::Text> upgradeDescriptionText, standsText, processingTimeText, customersServedCountText,
        upgradeViewItemLiftSpeedDescriptionText;
    eng::Ref<UpgradeViewItem> upgradeLiftSpeedItem, upgradeLiftSlotsItem, upgradeStandsItem, upgradeProcessingItem;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        ReflectCommon(v);
        v("upgradeDescriptionText", upgradeDescriptionText);
        v("standsText", standsText);
        v("processingTimeText", processingTimeText);
        v("customersServedCountText", customersServedCountText);
        v("upgradeViewItemLiftSpeedDescriptionText", upgradeViewItemLiftSpeedDescriptionText);
        v("upgradeLiftSpeedItem", upgradeLiftSpeedItem);
        v("upgradeLiftSlotsItem", upgradeLiftSlotsItem);
        v("upgradeStandsItem", upgradeStandsItem);
        v("upgradeProcessingItem", upgradeProcessingItem);
    }

    void Awake() override;
    void Refresh() override;
    UpgradeViewItem* UpgradeProcessingItem() const { return upgradeProcessingItem.Get(); }
    // Entry points for moving between lift positions; a resort has one lift, so they only
    // note the request and refresh.
    void OnPreviousPosition();
    void OnNextPosition();

protected:
    bool Accepts(const SectionBase& section) const override;
    void OpenSelf() override;
    void UpdateButtons() override;
};

class UpgradeSectionToiToiView : public UpgradeSectionView {
public:
    eng::Ref<eng::Text> levelCountText, standsCountText, processingTimeText, customersServedCountText;
    eng::Ref<UpgradeViewItem> upgradeProcessingSpeedItem, upgradeStandsItem;
    eng::Ref<UpgradeViewItemToiToiQueue> upgradeToiToiQueueItem;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        ReflectCommon(v);
        v("levelCountText", levelCountText);
        v("standsCountText", standsCountText);
        v("processingTimeText", processingTimeText);
        v("customersServedCountText", customersServedCountText);
        v("upgradeProcessingSpeedItem", upgradeProcessingSpeedItem);
        v("upgradeStandsItem", upgradeStandsItem);
        v("upgradeToiToiQueueItem", upgradeToiToiQueueItem);
    }

    void Awake() override;
    void Refresh() override;

protected:
    bool Accepts(const SectionBase& section) const override;
    void OpenSelf() override;
    void UpdateButtons() override;
};

}  // namespace slopeside
