/*
 * Drives a purchase row from the offer it stores. Bind replaces that offer without touching the
 * texts, so a Refresh has to follow before price and level match it. A press buys through the same
 * offer and then runs the panel's callback. Widgets are looked up at each use and skipped when
 * absent, so a row may lack any of them.
 */
#include "game/ui/UpgradeViewItems.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/ui/Locale.h"
#include "game/foundation/format/Extensions.h"

namespace slopeside {

void UpgradeViewItem::Awake() {
    if (eng::Button* b = upgradeButton.Get()) {
        listener_ = b->AddListener([this] { Press(); });
        listenedButton_ = b;
    }
}

void UpgradeViewItem::OnDestroy() {
    // The handler captures this, so it must go before the row does; it is removed from the button
    // it was added to, even if upgradeButton has been pointed elsewhere since.
    if (eng::Button* b = listenedButton_.Get()) b->RemoveListener(listener_);
    listenedButton_.Reset();
}

void UpgradeViewItem::Bind(OfferKind kind, SectionBase* section, int standIndex) {
    offer_ = UpgradeOffer(kind, section, standIndex);
}

std::string UpgradeViewItem::PriceText(const UpgradeOffer& offer) {
    if (offer.AtMax()) return eng::Locale::Term("LevelMax");
    // A negative price is shown as 0.
    return eng::Locale::Term("Upgrade") + "<br>" + Extensions::ToMoneyString(std::max(0.0, offer.Price()), 1.0f, false);
}

void UpgradeViewItem::Refresh() {
    offer_.Refresh();
    SetPrice(PriceText(offer_));
    SetLevel(offer_.Level());
}

void UpgradeViewItem::SetPrice(const std::string& text) {
    if (eng::Text* t = upgradePrice.Get()) t->SetLiteral(text);
}

void UpgradeViewItem::SetLevel(int level) {
    if (eng::Text* t = processingLevel.Get()) t->SetLiteral(std::to_string(level));
}

void UpgradeViewItem::SetButtonInteractable(bool enabled) {
    if (eng::Button* b = upgradeButton.Get()) b->interactable = enabled;
}

void UpgradeViewItem::UpdateButton(bool locked) { SetButtonInteractable(!locked && offer_.Available()); }

bool UpgradeViewItem::Press() {
    const bool bought = offer_.Buy();
    if (bought)
        if (eng::ParticleSystem* p = particles.Get()) p->Play();
    // Runs after a refused press too, so the panel also catches up when the purchase failed. The
    // result is already saved, so whatever the callback does to the offer cannot change what is
    // returned.
    if (afterPress_) afterPress_();
    return bought;
}

void UpgradeViewItemStandsUniversal::SetIcon(const std::string& icon) {
    if (eng::Image* i = iconImage.Get()) i->sprite = icon;
}

void UpgradeViewItemToiToiQueue::UpdateProgressBar(float currentValue, float min, float max) {
    eng::ProgressBar* p = progressBar.Get();
    if (!p) return;
    const std::string& level = eng::Locale::Term("Level");
    // The left text carries the current value, not min: at 3 with a max of 10 the bar reads level
    // 3 on the left and level 10 on the right.
    const std::string left = fmt::format("{} {:.0f}", level, currentValue);
    const std::string right = fmt::format("{} {:.0f}", level, max);
    p->SetValue(currentValue, min, max, &left, nullptr, &right);
}

void UpgradeParkEntranceStandItem::SetStandLevel(int level) {
    if (eng::Text* t = standLevel.Get()) t->SetLiteral(std::to_string(level));
}

void UpgradeParkEntranceStandItem::SetIndex(int index) {
    if (eng::Text* t = standIndex.Get()) t->SetLiteral(std::to_string(index));
}

void UpgradeParkEntranceStandItem::SetCustomersQueueText(int customersInQueue, float customersPerMin) {
    if (eng::Text* t = customersQueueText.Get())
        t->SetTerm("EntranceViewCustomersQueueText",
                   {Extensions::ToGoodString(customersInQueue), Extensions::ToGoodString(customersPerMin)});
}

void UpgradeParkEntranceStandItem::SetBarColor(int customersInQueue, float customersPerMin) {
    if (eng::Image* i = bar.Get()) i->color = OccupancyColor(customersInQueue, customersPerMin, low, medium, high);
}

// Returns a reference to one of the three colours passed in, so they must outlive its use;
// SetBarColor copies it at once.
const eng::Vec4& OccupancyColor(double value, double maximum, const eng::Vec4& low, const eng::Vec4& medium,
                                const eng::Vec4& high) {
    if (!(maximum > 0.0)) return value > 0.0 ? high : low;
    const double ratio = value / maximum;
    // Both bounds are exclusive: of a maximum of 10, 9 is still medium and 6 still low.
    if (ratio > 0.9) return high;
    if (ratio > 0.6) return medium;
    return low;
}

}  // namespace slopeside
