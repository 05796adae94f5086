/*
 * Runs the parking panel from events and the fixed step. A tap event shows it and OnBeforeShowing
 * fills it in; after that, car events while it is visible and presses on its two rows fill it in
 * again. Refresh reads the figures from ParkingController, writes texts, rows and bar, and ends in
 * UpdateButtons, which FixedUpdate also calls alone between refills.
 */
#include "game/ui/UpgradeParkingView.h"

#include <fmt/format.h>

#include "game/economy/ParkingController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/format/Extensions.h"

namespace slopeside {

void UpgradeParkingView::Awake() {
    BaseView::Awake();
    EventsController::RegisterListener(RaycastInputControllerEvent::ParkingClicked, this, &UpgradeParkingView::OnParkingClicked);
    EventsController::RegisterListener(CarsControllerEvent::SetCarDestinationToDestroy, this, &UpgradeParkingView::OnCarsChanged);
    EventsController::RegisterListener(CarAgentEvent::PathCompleted, this, &UpgradeParkingView::OnCarsChanged);
    if (UpgradeViewItem* i = upgradeSpacesItem.Get()) {
        // The parking offers belong to no section, hence the null.
        i->Bind(OfferKind::ParkingSpaces, nullptr);
        // A press can change figures outside its own row, such as the level and the places, so the
        // whole panel is refilled.
        i->SetAfterPress([this] { Refresh(); });
    }
    if (UpgradeViewItem* i = upgradeAdvertisingItem.Get()) {
        i->Bind(OfferKind::ParkingAdvertising, nullptr);
        i->SetAfterPress([this] { Refresh(); });
    }
    if (eng::Button* b = closeButton.Get()) closeListener_ = b->AddListener([this] { Hide(); });
}

// Each call repeats the event, object and method given in Awake, so that no listener is left
// pointing at a destroyed view.
void UpgradeParkingView::OnDestroy() {
    EventsController::UnregisterListener(RaycastInputControllerEvent::ParkingClicked, this, &UpgradeParkingView::OnParkingClicked);
    EventsController::UnregisterListener(CarsControllerEvent::SetCarDestinationToDestroy, this, &UpgradeParkingView::OnCarsChanged);
    EventsController::UnregisterListener(CarAgentEvent::PathCompleted, this, &UpgradeParkingView::OnCarsChanged);
    if (eng::Button* b = closeButton.Get()) b->RemoveListener(closeListener_);
    BaseView::OnDestroy();
}

void UpgradeParkingView::OnParkingClicked(const Payload&) { Show(); }

// Cars come and go all the time: a hidden panel is filled in when it shows.
void UpgradeParkingView::OnCarsChanged(const Payload&) {
    if (IsVisible()) Refresh();
}

void UpgradeParkingView::OnBeforeShowing() { Refresh(); }

void UpgradeParkingView::Refresh() {
    const ParkingController* pc = ParkingController::Instance();
    const Parking* p = pc ? pc->Parking() : nullptr;
    // With no parking to read, the panel keeps what it last showed.
    if (!p) return;
    const auto set = [](const eng::Ref<eng::Text>& t, const std::string& s) {
        if (eng::Text* text = t.Get()) text->SetLiteral(s);
    };
    // Read once, so the percentage text and the bar's colour agree.
    const float occupancy = pc->GetCarsOccupancyRateValue();
    set(levelCountText, std::to_string(p->Level));
    set(spacesCountText, std::to_string(pc->GetTotalParkingSlots()));
    set(carsEntryCountText, fmt::format("<sprite=2> {:.1f}/min", pc->GetCarsEntryPerMinute()));
    set(occupacyCountText, "<sprite=2> " + Extensions::ToPercentString(occupancy, false));
    set(advertisingLevelCountText, std::to_string(p->AdvertisingLevel));
    if (UpgradeViewItem* i = upgradeSpacesItem.Get()) i->Refresh();
    if (UpgradeViewItem* i = upgradeAdvertisingItem.Get()) i->Refresh();
    // Only the colour follows the occupancy here; the bar's fill is left alone.
    if (eng::Image* bar = occupacyBar.Get()) bar->color = OccupancyColor(occupancy, 1.0, low, medium, high);
    UpdateButtons();
}

void UpgradeParkingView::UpdateButtons() {
    if (UpgradeViewItem* i = upgradeSpacesItem.Get()) i->UpdateButton();
    if (UpgradeViewItem* i = upgradeAdvertisingItem.Get()) i->UpdateButton();
}

void UpgradeParkingView::FixedUpdate() {
    // Texts and bar wait for an event or a press; only the buttons are polled.
    if (IsVisible()) UpdateButtons();
}

}  // namespace slopeside
