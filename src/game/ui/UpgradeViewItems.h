#pragma once
#include <functional>
#include <string>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"
#include "game/economy/UpgradeOffer.h"

namespace slopeside {

// One purchase row of a panel: its price text, an optional level text, the button and an
// optional particle effect played when the press bought. The row holds the offer it sells;
// the panel binds it, refreshes it and enables its button.
class UpgradeViewItem : public eng::Component {
public:
    eng::Ref<eng::Text> upgradePrice;
    eng::Ref<eng::Text> processingLevel;  // optional
    eng::Ref<eng::Button> upgradeButton;
    eng::Ref<eng::ParticleSystem> particles;  // optional

    template <class V> void Reflect(V& v) {
        v("upgradePrice", upgradePrice);
        v("processingLevel", processingLevel);
        v("upgradeButton", upgradeButton);
        v("particles", particles);
    }

    void Awake() override;
    void OnDestroy() override;

    // What the row sells; `afterPress` runs after every press (the panel refreshes).
    void Bind(OfferKind kind, SectionBase* section, int standIndex = 0);
    void SetAfterPress(std::function<void()> afterPress) { afterPress_ = std::move(afterPress); }
    // Reads the offer again and shows its price ("LevelMax" at the maximum) and level.
    void Refresh();
    void SetPrice(const std::string& text);
    void SetLevel(int level);
    void SetButtonInteractable(bool enabled);
    // Enabled while not locked, below the maximum and affordable at the shown price.
    void UpdateButton(bool locked = false);
    // The button's handler: buys through the offer's checks, plays the effect when it bought.
    bool Press();

    UpgradeOffer& Offer() { return offer_; }
    const UpgradeOffer& Offer() const { return offer_; }
    eng::Button* UpgradeButton() const { return upgradeButton.Get(); }

    // "Upgrade<br><money>", or the maximum's term.
    static std::string PriceText(const UpgradeOffer& offer);

private:
    UpgradeOffer offer_;
    std::function<void()> afterPress_;
    int listener_ = 0;
    eng::Ref<eng::Button> listenedButton_;
};

// The universal panel's stands row shows the section's icon.
class UpgradeViewItemStandsUniversal : public UpgradeViewItem {
public:
    eng::Ref<eng::Image> iconImage;
    template <class V> void Reflect(V& v) {
        UpgradeViewItem::Reflect(v);
        v("iconImage", iconImage);
    }
    void SetIcon(const std::string& icon);
};

// The toilets' queue row shows its level on a bar.
class UpgradeViewItemToiToiQueue : public UpgradeViewItem {
public:
    eng::Ref<eng::ProgressBar> progressBar;
    template <class V> void Reflect(V& v) {
        UpgradeViewItem::Reflect(v);
        v("progressBar", progressBar);
    }
    // The bar from min to max at the current value; the end texts read "Level n".
    void UpdateProgressBar(float currentValue, float min, float max);
};

// One park entrance stand: its processing level, its number and its queue against what it
// serves per minute, coloured by how full the queue is.
class UpgradeParkEntranceStandItem : public UpgradeViewItem {
public:
    eng::Ref<eng::Text> standLevel;
    eng::Ref<eng::Text> standIndex;
    eng::Ref<eng::Text> customersQueueText;
    eng::Ref<eng::Image> bar;
    eng::Vec4 low{0.29f, 0.62f, 0.96f, 1.0f};
    eng::Vec4 medium{0.97f, 0.6f, 0.2f, 1.0f};
    eng::Vec4 high{0.9f, 0.22f, 0.2f, 1.0f};

    template <class V> void Reflect(V& v) {
        UpgradeViewItem::Reflect(v);
        v("standLevel", standLevel);
        v("standIndex", standIndex);
        v("customersQueueText", customersQueueText);
        v("bar", bar);
        v("low", low);
        v("medium", medium);
        v("high", high);
    }
    void SetStandLevel(int level);
    void SetIndex(int index);
    void SetCustomersQueueText(int customersInQueue, float customersPerMin);
    void SetBarColor(int customersInQueue, float customersPerMin);
};

// The colour rule of the occupancy bars: above 0.9 of the maximum `high`, above 0.6 `medium`,
// else `low` (a maximum of 0 reads a waiting client as full).
const eng::Vec4& OccupancyColor(double value, double maximum, const eng::Vec4& low, const eng::Vec4& medium,
                                const eng::Vec4& high);

}  // namespace slopeside
