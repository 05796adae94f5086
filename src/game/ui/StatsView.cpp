/*
 * Fills the statistics panel from the game's controllers. When loading ends, CreateRows makes a
 * row for each section whose data admits it to the panel, bought or not, and
 * StatsViewItem::Refresh keeps a row hidden until its section is bought, so a purchase needs no
 * new row. The panel drives its rows: once just before it shows, then every sixth frame while
 * visible. The bars drive themselves each frame and ask the panel only whether it is visible. A
 * game reset, or another load, throws the rows away.
 */
#include "game/ui/StatsView.h"

#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Locale.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/format/Extensions.h"
#include "game/simulation/ClientsController.h"
#include "game/ui/BuildSectionView.h"
#include "game/ui/CanvasController.h"
#include "game/ui/UpgradeViewItems.h"

namespace slopeside {

// ---------------------------------------------------------------------------------- row

void StatsViewItem::SetInfoContainer(InfoContainerType type) {
    // A marker object that is not set gives null here and is passed over in the loop.
    const std::pair<eng::SceneObject*, InfoContainerType> markers[] = {
        {lessProfitableContainer.Get(), InfoContainerType::LessProfitable},
        {bestDepartmentContainer.Get(), InfoContainerType::BestDepartment},
        {needsAttentionContainer.Get(), InfoContainerType::NeedsAttention},
        {goodProfitsContainer.Get(), InfoContainerType::GoodProfits},
    };
    // At most one kind equals the type, so BestDepartment switches its own marker on and the other
    // three off. None equals no entry and clears them all.
    for (auto [marker, kind] : markers)
        if (marker) marker->SetActive(kind == type);
}

// Visibility is settled before anything else, so a row whose section is missing or not bought is
// hidden and keeps its old texts. A bought section without data, or a missing controller, also
// leaves the texts as they were, but with the row shown.
void StatsViewItem::Refresh() {
    const SectionBase* s = section_.Get();
    gameObject().SetActive(s && s->IsBought);
    const SectionsController* sc = SectionsController::Instance();
    if (!s || !s->IsBought || !sc || !s->Data()) return;
    const SectionData& d = *s->Data();
    if (eng::Text* t = title.Get()) t->SetTerm(d.sectionName);
    if (eng::Image* i = icon.Get()) i->sprite = d.icon;
    SetInfoContainer(InfoContainerType::None);
    // Figures a section does not have (the lift earns nothing, only universal sections count
    // customers per minute) are not shown.
    const bool universal = dynamic_cast<const SectionUniversal*>(s) != nullptr;
    // Each text is switched on as well as off, so the result does not depend on how the template
    // was saved. A section that is neither profitable nor universal keeps just its title and icon.
    for (auto [text, shown] : {std::pair{levelText.Get(), s->AsProfitable() != nullptr}, {valueText.Get(), s->AsProfitable() != nullptr},
                               {profitsText.Get(), s->AsProfitable() != nullptr}, {customersCapacityText.Get(), universal}})
        if (text) text->gameObject().SetActive(shown);
    if (const IProfitableSection* p = s->AsProfitable()) {
        if (eng::Text* t = levelText.Get()) t->SetLiteral(Extensions::ToGoodString(p->ProfitLevel));
        // The section's own rate: the resort's rate carries the earning-estimate factor, this does not.
        if (eng::Text* t = profitsText.Get())
            t->SetLiteral(eng::Locale::Term("StatsViewItemProfits") + " " +
                          Extensions::ToMoneyString(sc->GetMoneyEarningsPerMinute(s->Type()), 1.0f, false) + "/min");
        if (eng::Text* t = valueText.Get())
            t->SetLiteral(eng::Locale::Term("StatsViewItemValue") + " " + Extensions::ToMoneyString(sc->GetProfit(s), 1.0f, false));
    }
    if (universal)
        if (eng::Text* t = customersCapacityText.Get())
            t->SetLiteral(eng::Locale::Term("StatsViewItemCustomersCapacity") + " " +
                          Extensions::ToGoodString(SectionsController::GetCustomersServedPerMinute(*s)) + "/min");
}

// -------------------------------------------------------------------------------- panel

void StatsView::Awake() {
    BaseView::Awake();
    // The rows wait for the loaded event because CreateRows needs the sections and their data.
    // Each registration here has its counterpart in OnDestroy.
    EventsController::RegisterListener(SceneEvent::PostEverythingLoaded, this, &StatsView::CreateRows);
    EventsController::RegisterListener(GameControllerEvent::GameReseted, this, &StatsView::OnGameReseted);
    // The handler captures this view, so it must not outlive it: the id is kept for OnDestroy to
    // remove it.
    if (eng::Button* b = closeButton.Get()) closeListener_ = b->AddListener([this] { Hide(); });
    if (eng::Button* b = officeButton.Get())
        officeListener_ = b->AddListener([] {
            // The canvas is looked up at the press, so nothing is held between presses and a
            // missing canvas makes the press do nothing.
            if (CanvasController* c = CanvasController::Instance()) c->ChangeViewTo<BuildSectionView>();
        });
}

// Undoes Awake with the same event, object and method for each listener. The base class goes last,
// the reverse of Awake, where it goes first.
void StatsView::OnDestroy() {
    EventsController::UnregisterListener(SceneEvent::PostEverythingLoaded, this, &StatsView::CreateRows);
    EventsController::UnregisterListener(GameControllerEvent::GameReseted, this, &StatsView::OnGameReseted);
    if (eng::Button* b = closeButton.Get()) b->RemoveListener(closeListener_);
    if (eng::Button* b = officeButton.Get()) b->RemoveListener(officeListener_);
    BaseView::OnDestroy();
}

void StatsView::CreateRows(const Payload& p) {
    // A level loaded again without a reset brings its own sections: the old rows go.
    OnGameReseted(p);
    const SectionsController* sc = SectionsController::Instance();
    if (!sc || !rowTemplate) return;
    // Without a content object the rows hang directly under the panel.
    eng::SceneObject* parent = content.Get() ? content.Get() : &gameObject();
    // The sorted order becomes the order of the rows, both under the parent and in items_.
    for (SectionBase* s : sc->SectionsSorted()) {
        if (!s->Data() || !s->Data()->isVisibleInStatsView) continue;
        eng::SceneObject& row = world().Instantiate(*rowTemplate, parent);
        row.SetName(SectionTypeName(s->Type()));
        StatsViewItem* item = row.GetComponent<StatsViewItem>();
        // A template without the component would fail alike for every section, so the loop ends at
        // the first failure with one error in the log. The row just made is not in items_ yet, so
        // it has to be destroyed here.
        if (!item) {
            eng::Log::Error("StatsView: the row template has no StatsViewItem");
            world().Destroy(row);
            return;
        }
        // Set has to come before Refresh: a row without a section hides itself.
        item->Set(s);
        item->Refresh();
        items_.emplace_back(item);
    }
}

void StatsView::OnGameReseted(const Payload&) {
    for (auto& row : items_)
        if (StatsViewItem* item = row.Get()) {
            // Gone from view and input now; freed at the end of the frame.
            item->gameObject().SetActive(false);
            world().Destroy(item->gameObject());
        }
    // The list must be emptied at once. Until the rows are freed, a RefreshRows in the same frame
    // would switch those of bought sections on again.
    items_.clear();
}

void StatsView::OnBeforeShowing() {
    // Update leaves the rows alone while the panel is hidden, so their figures may be old by now.
    RefreshRows();
    // The resort-wide figures are written every frame while shown; this is the first one.
    for (StatsViewItemBar* bar : gameObject().GetComponentsInChildren<StatsViewItemBar>()) bar->Refresh();
}

void StatsView::Update() {
    // Rows are rewritten on frames 0, 6, 12 and so on, which is ten times a second at 60 frames
    // per second. The interval follows the frame rate, not the clock.
    if (IsVisible() && eng::Time::frameCount() % 6 == 0) RefreshRows();
}

// Hidden rows are refreshed too. That is how the row of a section bought while the panel is open
// appears, since a row has no update of its own.
void StatsView::RefreshRows() {
    for (auto& row : items_)
        if (StatsViewItem* item = row.Get()) item->Refresh();
}

// --------------------------------------------------------------------------------- bars

void StatsViewItemBar::Awake() { statsView_ = GetComponentInParent<StatsView>(true); }

// The title does not change with the game, so it is set once, and as a term rather than a finished
// text. None leaves the title as it is.
void StatsViewItemBar::Start() {
    const char* term = nullptr;
    switch (statsBarType) {
        case StatsBarType::GainsPerCustomer: term = "StatsViewGainsPerCustomer"; break;
        case StatsBarType::CustomersBuying: term = "StatsViewCustomersBuying"; break;
        case StatsBarType::CustomerCapacity: term = "StatsViewCustomersCapacity"; break;
        case StatsBarType::ParkingUsage: term = "StatsViewParkingUsage"; break;
        case StatsBarType::ParkEntranceOccupancy: term = "StatsViewParkEntranceOccupancy"; break;
        case StatsBarType::None: break;
    }
    if (term)
        if (eng::Text* t = titleText.Get()) t->SetTerm(term);
}

void StatsViewItemBar::Update() {
    // A bar that found no StatsView above it has nobody to ask and refreshes every frame.
    const StatsView* view = statsView_.Get();
    if (view && !view->IsVisible()) return;
    Refresh();
}

void StatsViewItemBar::Refresh() {
    const SectionsController* sc = SectionsController::Instance();
    if (!sc || sc->Sections.empty()) return;  // the level has not loaded yet
    const ClientsController* clients = ClientsController::Instance();
    const ParkingController* parking = ParkingController::Instance();
    eng::Text* value = valueText.Get();
    // Just the two occupancy cases call this; the other bars keep the colour they have. The length
    // of the bar is not touched.
    const auto color = [this](double v, double max) {
        if (eng::Image* b = bar.Get()) b->color = OccupancyColor(v, max, colorBlue, colorOrange, colorRed);
    };
    switch (statsBarType) {
        case StatsBarType::GainsPerCustomer:
            if (value) value->SetLiteral(Extensions::ToMoneyString(sc->GetTotalProfit(), 1.0f, false));
            break;
        case StatsBarType::CustomersBuying:
            if (value) value->SetLiteral("<sprite=3> " + Extensions::ToGoodString(clients ? clients->GetClientsCountWaitsInQueue() : 0));
            break;
        case StatsBarType::CustomerCapacity:
            if (value) value->SetLiteral("<sprite=3> " + Extensions::ToGoodString(sc->GetTotalCustomersServedPerMinute()) + "/min");
            break;
        case StatsBarType::ParkingUsage: {
            // Occupancy is a share measured against 1.0. Without a parking controller it counts as
            // empty.
            const float occupancy = parking ? parking->GetCarsOccupancyRateValue() : 0.0f;
            if (value) value->SetLiteral("<sprite=2> " + Extensions::ToPercentString(occupancy, false));
            color(occupancy, 1.0);
            break;
        }
        // The text gives the bare number of people waiting, while the colour weighs it against
        // what the entrances serve in a minute: 12 waiting with 30 served passes 12 and 30.
        case StatsBarType::ParkEntranceOccupancy: {
            const int waiting = clients ? clients->GetTotalClientsCountWaitsInParkEntranceQueue() : 0;
            if (value) value->SetLiteral(Extensions::ToGoodString(waiting));
            color(waiting, sc->GetTotalParkEntranceCustomersServedPerMinute());
            break;
        }
        case StatsBarType::None: break;
    }
}

}  // namespace slopeside
