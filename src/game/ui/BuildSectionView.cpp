/*
 * Runs the panel where sections are bought. Once the level has loaded, one row is made from the
 * template for each section that has data and is marked visible, and the rows are dropped on a
 * game reset or before they are made again. Each row wraps its section in an UpgradeOffer, which
 * says whether it can be bought and carries out the purchase. Texts are rewritten when the panel
 * is about to show and when a section is bought, while FixedUpdate only brings the buttons and
 * bought pictures up to date.
 */
#include "game/ui/BuildSectionView.h"

#include "engine/core/World.h"
#include "engine/ui/Locale.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/ClickableObjective.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/format/Extensions.h"
#include "game/ui/CanvasController.h"
#include "game/ui/StatsView.h"

namespace slopeside {

// ---------------------------------------------------------------------------------- row

void BuildSectionViewItem::Awake() {
    // The handler captures `this`, so the id is kept for OnDestroy to remove it before the row
    // goes.
    if (eng::Button* b = buildButton.Get()) listener_ = b->AddListener([this] { Build(); });
}

void BuildSectionViewItem::OnDestroy() {
    if (eng::Button* b = buildButton.Get()) b->RemoveListener(listener_);
}

void BuildSectionViewItem::Set(SectionBase* section) {
    offer_ = UpgradeOffer(OfferKind::BuySection, section);
    Refresh();
}

// A section without data keeps the texts it had, but its button and picture are still updated.
void BuildSectionViewItem::Refresh() {
    const SectionBase* s = offer_.Section();
    if (s && s->Data()) {
        const SectionData& d = *s->Data();
        if (eng::Text* t = title.Get()) t->SetTerm(d.sectionName);
        if (eng::Text* t = description.Get()) t->SetTerm(d.buildViewDescription);
        // The translated word and the price are joined into finished text, so it is set as a
        // literal and not as a term to look up.
        if (eng::Text* t = buyPrice.Get())
            t->SetLiteral(eng::Locale::Term("Buy") + "<br>" + Extensions::ToMoneyString(d.buyPrice, 1.0f, false));
        if (eng::Image* i = icon.Get()) i->sprite = d.icon;
    }
    UpdateState();
}

void BuildSectionViewItem::UpdateState() {
    // The offer is brought up to date before Available is read below.
    offer_.Refresh();
    const SectionBase* s = offer_.Section();
    if (!s) return;
    if (eng::Button* b = buildButton.Get()) {
        b->interactable = offer_.Available();
        // Button and picture follow the same flag in opposite ways, so a row shows one or the
        // other.
        b->gameObject().SetActive(!s->IsBought);
    }
    if (eng::Image* i = boughtImage.Get()) i->gameObject().SetActive(s->IsBought);
}

bool BuildSectionViewItem::Build() {
    // The result is kept while the row refreshes, which also happens after a refused purchase.
    // Only this row is refreshed here; the others follow on SectionBought.
    const bool bought = offer_.Buy();
    Refresh();
    return bought;
}

// -------------------------------------------------------------------------------- panel

void BuildSectionView::Awake() {
    // Caches the canvas and the animation; without this call the view would show and hide as if it
    // had neither.
    BaseView::Awake();
    // The listeners stay from Awake to OnDestroy, not just while the panel is shown: a hidden
    // panel must still hear the tap that opens it.
    EventsController::RegisterListener(SceneEvent::PostEverythingLoaded, this, &BuildSectionView::CreateRows);
    EventsController::RegisterListener(SectionsControllerEvent::SectionBought, this, &BuildSectionView::OnSectionBought);
    EventsController::RegisterListener(GameControllerEvent::GameReseted, this, &BuildSectionView::OnGameReseted);
    EventsController::RegisterListener(RaycastInputControllerEvent::OtherClickableObjectiveClicked, this,
                                       &BuildSectionView::OnClickableClicked);
    if (eng::Button* b = closeButton.Get()) closeListener_ = b->AddListener([this] { Hide(); });
    if (eng::Button* b = statsButton.Get())
        statsListener_ = b->AddListener([] {
            if (CanvasController* c = CanvasController::Instance()) c->ChangeViewTo<StatsView>();
        });
}

void BuildSectionView::OnDestroy() {
    EventsController::UnregisterListener(SceneEvent::PostEverythingLoaded, this, &BuildSectionView::CreateRows);
    EventsController::UnregisterListener(SectionsControllerEvent::SectionBought, this, &BuildSectionView::OnSectionBought);
    EventsController::UnregisterListener(GameControllerEvent::GameReseted, this, &BuildSectionView::OnGameReseted);
    EventsController::UnregisterListener(RaycastInputControllerEvent::OtherClickableObjectiveClicked, this,
                                         &BuildSectionView::OnClickableClicked);
    if (eng::Button* b = closeButton.Get()) b->RemoveListener(closeListener_);
    if (eng::Button* b = statsButton.Get()) b->RemoveListener(statsListener_);
    // Comes last and sends ViewDestroyed, on which the view manager drops this view.
    BaseView::OnDestroy();
}

void BuildSectionView::CreateRows(const Payload& p) {
    // A level loaded again without a reset brings its own sections: the old rows go.
    OnGameReseted(p);
    const SectionsController* sc = SectionsController::Instance();
    // Checked after the old rows are gone, so without a controller or a template the panel stays
    // empty.
    if (!sc || !rowTemplate) return;
    // Without a content object the rows go directly under the panel.
    eng::SceneObject* parent = content.Get() ? content.Get() : &gameObject();
    for (SectionBase* s : sc->SectionsSorted()) {
        if (!s->Data() || !s->Data()->isVisibleInSectionBuildView) continue;
        eng::SceneObject& row = world().Instantiate(*rowTemplate, parent);
        // Rows are found by the section's kind: "BuildSectionView/Content/Restaurant/BuildButton".
        row.SetName(SectionTypeName(s->Type()));
        BuildSectionViewItem* item = row.GetComponent<BuildSectionViewItem>();
        // Every row comes from the same template, so the others would fail too: the stray row is
        // destroyed and the loop ends.
        if (!item) {
            eng::Log::Error("BuildSectionView: the row template has no BuildSectionViewItem");
            world().Destroy(row);
            return;
        }
        // Filled before it is listed, so the refreshes and the search by kind find a row with its
        // section set.
        item->Set(s);
        items_.emplace_back(item);
    }
}

void BuildSectionView::OnSectionBought(const Payload&) { RefreshRows(); }

// The rows belong to the resort that is left: the next one creates its own.
void BuildSectionView::OnGameReseted(const Payload&) {
    for (auto& row : items_)
        if (BuildSectionViewItem* item = row.Get()) {
            // Gone from view and input now; freed at the end of the frame.
            item->gameObject().SetActive(false);
            world().Destroy(item->gameObject());
        }
    // Emptied at once although the objects live until the end of the frame, so no refresh or
    // search reaches a retired row.
    items_.clear();
}

void BuildSectionView::OnClickableClicked(const Payload& p) {
    const auto* clicked = p.TryGet<ClickableObjective*>();
    // Taps on other objectives arrive here too. The payload must hold such a pointer, the pointer
    // must be set, and it must be the office.
    if (!clicked || !*clicked || (*clicked)->type != ClickableObjective::ObjectiveType::Office) return;
    // Goes through the controller and not through Show, so that the current view is hidden and
    // remembered as the previous one.
    if (CanvasController* c = CanvasController::Instance()) c->ChangeViewTo<BuildSectionView>();
}

// Runs before the canvas is enabled, so the panel never appears with texts left from its last
// showing.
void BuildSectionView::OnBeforeShowing() { RefreshRows(); }

// The rows' texts do not change while the panel is open; their buttons follow the wallet.
void BuildSectionView::FixedUpdate() {
    // A view still counts as visible during its hide animation, so the rows are updated until that
    // ends.
    if (!IsVisible()) return;
    for (auto& row : items_)
        if (BuildSectionViewItem* item = row.Get()) item->UpdateState();
}

void BuildSectionView::RefreshRows() {
    for (auto& row : items_)
        if (BuildSectionViewItem* item = row.Get()) item->Refresh();
}

// Searches in build order and returns the first match, so of two sections of one kind the earlier
// is found. Rows already destroyed are skipped.
BuildSectionViewItem* BuildSectionView::GetItemBySectionType(SectionType type) const {
    for (const auto& row : items_)
        if (BuildSectionViewItem* item = row.Get(); item && item->Section() && item->Section()->Type() == type) return item;
    return nullptr;
}

}  // namespace slopeside
