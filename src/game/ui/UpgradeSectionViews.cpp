/*
 * Drives the upgrade panels of four kinds of section from one shared base. When the selected
 * section changes, each panel tests it with Accepts; one that takes it stores it in `section_` and
 * asks CanvasController to switch to it, and OnBeforeShowing then calls Refresh. Refresh binds the
 * rows to that section's offers, writes the figures and ends in UpdateButtons, which the fixed
 * step repeats while the panel is visible. A press on a row leads back to Refresh. Derived Awake
 * methods call the base's, which registers the selection and close listeners.
 */
#include "game/ui/UpgradeSectionViews.h"

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/ui/Locale.h"
#include "game/economy/SectionParkEntrance.h"
#include "game/economy/SectionSnowLift.h"
#include "game/economy/SectionToiToi.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/format/Extensions.h"
#include "game/foundation/format/TimeUtil.h"
#include "game/simulation/ClientsController.h"
#include "game/ui/CanvasController.h"

namespace slopeside {
namespace {

SectionsController* Sections() { return SectionsController::Instance(); }

// "stands in use/most stands".
std::string StandsText(const SectionBase& s) {
    // A missing side counts as 0: two stands on a curve of five levels read "2/5", and a section
    // with neither reads "0/0".
    const IStandSection* st = s.AsStand();
    const UpgradeStandsData* curve = s.Curves().stands;
    return fmt::format("{}/{}", st ? st->StandsLevel : 0, curve ? curve->MaxLevel() : 0);
}

std::string ProcessingTimeText(const SectionBase& s) {
    return TimeUtil::GetTimeFormat(static_cast<double>(SectionsController::GetProcessingTimeWithFastProgressBonus(s)), false);
}

std::string PerMinuteText(float customersPerMinute) { return Extensions::ToGoodString(customersPerMinute) + "/min"; }

// "Level 10 <sprite=0>x2": the next milestone and its profit factor.
std::string NextBonusText(const SectionBase& s) {
    return fmt::format("{} {} {}x{}", eng::Locale::Term("Level"), SectionsController::GetNextBonusProfitLevelNumber(s),
                       "<sprite=0>", SectionsController::GetNextBonusProfitLevelMultiplierValue(s));
}

// The bar from the milestone reached to the next one; hidden at the last profit level.
void ShowNextBonus(const SectionBase& s, eng::ProgressBar* bar, eng::SceneObject* container) {
    const IProfitableSection* p = s.AsProfitable();
    // The arguments are the value, the low end and the high end: level 12 between milestones 10
    // and 20 stands a fifth of the way along.
    if (bar && p)
        bar->SetValue(static_cast<float>(p->ProfitLevel), static_cast<float>(SectionsController::GetPreviousBonusProfitLevelNumber(s)),
                      static_cast<float>(SectionsController::GetNextBonusProfitLevelNumber(s)));
    // Set in both directions, so the container comes back when the panel is reused for a section
    // that still has levels to gain.
    if (container) container->SetActive(!SectionsController::HasMaxLevel(s));
}

// Accepts null, so callers can pass a handle's Get() without a test of their own.
void UpdateItem(UpgradeViewItem* item) {
    if (item) item->UpdateButton();
}

}  // namespace

// ------------------------------------------------------------------------------ shared

void UpgradeSectionView::Awake() {
    BaseView::Awake();
    EventsController::RegisterListener(SectionsControllerEvent::CurrentSelectedSectionChanged, this,
                                       &UpgradeSectionView::OnSelectionChanged);
    if (eng::Button* b = closeButton.Get()) closeListener_ = b->AddListener([this] { Hide(); });
}

void UpgradeSectionView::OnDestroy() {
    EventsController::UnregisterListener(SectionsControllerEvent::CurrentSelectedSectionChanged, this,
                                         &UpgradeSectionView::OnSelectionChanged);
    if (eng::Button* b = closeButton.Get()) b->RemoveListener(closeListener_);
    BaseView::OnDestroy();
}

void UpgradeSectionView::OnSelectionChanged(const Payload&) {
    const SectionsController* sc = Sections();
    SectionBase* s = sc ? sc->CurrentSelectedSection.Get() : nullptr;
    // A cleared selection, or a section meant for another panel, leaves `section_` and this panel
    // as they were.
    if (!s || !Accepts(*s)) return;
    // Stored before opening, because showing the panel runs OnBeforeShowing, which fills it from
    // `section_`.
    section_ = s;
    OpenSelf();
}

void UpgradeSectionView::OnBeforeShowing() {
    // A panel shown before it has accepted any section has nothing to read and is left unfilled.
    if (section_) Refresh();
}

void UpgradeSectionView::FixedUpdate() {
    if (section_ && IsVisible()) UpdateButtons();
}

// Ties a row to an offer of the current section, so `section_` must be set first. `standIndex`
// matters to rows that sell an upgrade of a single stand; the park entrance passes it for its
// stand rows.
void UpgradeSectionView::BindItem(UpgradeViewItem* item, OfferKind kind, int standIndex) {
    if (!item) return;
    item->Bind(kind, section_.Get(), standIndex);
    // The callback captures the panel, not the section: it looks at `section_` when the press
    // comes, so it refills for the section then on show and does nothing if the handle is empty.
    item->SetAfterPress([this] {
        if (section_) Refresh();
    });
}

void UpgradeSectionView::SetText(const eng::Ref<eng::Text>& text, const std::string& literal) {
    if (eng::Text* t = text.Get()) t->SetLiteral(literal);
}

// ------------------------------------------------------------------------------ universal

void UpgradeSectionUniversalView::Awake() {
    UpgradeSectionView::Awake();
    // A booster changes profits and prices.
    EventsController::RegisterListener(BoostersControllerEventType::BoosterLevelUpgraded, this,
                                       &UpgradeSectionUniversalView::OnBoosterUpgraded);
    if (eng::Button* b = btnPrevious.Get()) b->AddListener([this] { ShowPrevious(); });
    if (eng::Button* b = btnNext.Get()) b->AddListener([this] { ShowNext(); });
}

// Undoes Awake in reverse: this class's listener goes first, then the base's.
void UpgradeSectionUniversalView::OnDestroy() {
    EventsController::UnregisterListener(BoostersControllerEventType::BoosterLevelUpgraded, this,
                                         &UpgradeSectionUniversalView::OnBoosterUpgraded);
    UpgradeSectionView::OnDestroy();
}

void UpgradeSectionUniversalView::OnBoosterUpgraded(const Payload&) {
    // A hidden panel can skip the change, since it is refilled when it next shows.
    if (section_ && IsVisible()) Refresh();
}

bool UpgradeSectionUniversalView::Accepts(const SectionBase& s) const {
    // A section not yet bought is refused, so selecting it does not open this panel. The other
    // three panels test only the type.
    return dynamic_cast<const SectionUniversal*>(&s) && s.IsBought;
}

void UpgradeSectionUniversalView::OpenSelf() {
    // The view to open is named by its type, so each panel overrides this with its own class.
    if (CanvasController* c = CanvasController::Instance()) c->ChangeViewTo<UpgradeSectionUniversalView>();
}

void UpgradeSectionUniversalView::Refresh() {
    SectionBase* s = section_.Get();
    SectionsController* sc = Sections();
    // Checked before anything is written: if one of the three is missing, the panel keeps its
    // previous contents instead of being half filled.
    if (!s || !sc || !s->Data()) return;
    const SectionData& d = *s->Data();
    // Name and description are set as terms for the locale to resolve, while the figures below go
    // in as finished text through SetText.
    if (eng::Text* t = buildingNameText.Get()) t->SetTerm(d.sectionName);
    if (eng::Text* t = upgradeDescriptionText.Get()) t->SetTerm(d.sectionDescription);
    // The section may lack this interface; the level text then keeps its last value. The
    // processing level below is treated the same way.
    if (const IProfitableSection* p = s->AsProfitable()) SetText(levelCountText, std::to_string(p->ProfitLevel));
    SetText(standsCountText, StandsText(*s));
    SetText(processingTimeText, ProcessingTimeText(*s));
    SetText(nextBonusLevelText, NextBonusText(*s));
    ShowNextBonus(*s, nextBonusProgressBar.Get(), nextBonusContainer.Get());
    SetText(profitsText, Extensions::ToMoneyString(sc->GetProfit(s), 1.0f, false));
    SetText(customersServedCountText, PerMinuteText(SectionsController::GetCustomersServedPerMinute(*s)));
    if (const IUniteProgressableSection* u = s->AsUnite()) SetText(processingLevelCountText, std::to_string(u->ProcessingLevel));
    if (eng::Image* i = levelImage.Get()) i->sprite = d.icon;
    // One panel serves many sections, so the stands row has to take over the icon of the one on
    // show.
    if (UpgradeViewItemStandsUniversal* st = upgradeViewItemStandsUniversal.Get()) st->SetIcon(d.icon);

    // A panel reopened for another section sells that section's upgrades.
    for (auto [item, kind] : {std::pair<UpgradeViewItem*, OfferKind>{upgradeProfitItem.Get(), OfferKind::Profit},
                              {upgradeViewItemStandsUniversal.Get(), OfferKind::Stands},
                              {upgradeProcessingSpeedItem.Get(), OfferKind::Processing}}) {
        if (!item) continue;
        // Binding happens only when the row holds another section or another kind. Moving from one
        // section to the next rebinds all three rows once; refilling after a press finds them
        // matching and keeps their bindings.
        if (item->Offer().Section() != s || item->Offer().Kind() != kind) BindItem(item, kind);
        item->Refresh();
    }
    // Comes last, so the buttons are judged by the offers just bound.
    UpdateButtons();
}

void UpgradeSectionUniversalView::UpdateButtons() {
    UpdateItem(upgradeProfitItem.Get());
    UpdateItem(upgradeViewItemStandsUniversal.Get());
    UpdateItem(upgradeProcessingSpeedItem.Get());
    const SectionsController* sc = Sections();
    const SectionBase* s = section_.Get();
    // The neighbour's pointer serves as the flag: with no section on that side it is null and the
    // button cannot be pressed.
    if (eng::Button* b = btnPrevious.Get()) b->interactable = sc && s && sc->GetPreviousUniversalSection(*s);
    if (eng::Button* b = btnNext.Get()) b->interactable = sc && s && sc->GetNextUniversalSection(*s);
}

void UpgradeSectionUniversalView::ShowPrevious() {
    SectionsController* sc = Sections();
    SectionBase* s = section_.Get();
    SectionUniversal* other = sc && s ? sc->GetPreviousUniversalSection(*s) : nullptr;
    if (!other) return;
    // Hidden before the selection changes, because the selection event opens this same view for
    // the other section, and it is the showing that fills it in. The neighbour is looked up first,
    // so at the end of the row the panel simply stays open.
    Hide(false);
    sc->ChangeCurrentSelectedSection(other);
}

void UpgradeSectionUniversalView::ShowNext() {
    SectionsController* sc = Sections();
    SectionBase* s = section_.Get();
    SectionUniversal* other = sc && s ? sc->GetNextUniversalSection(*s) : nullptr;
    if (!other) return;
    // The same order as in ShowPrevious: find the neighbour, hide, then select it.
    Hide(false);
    sc->ChangeCurrentSelectedSection(other);
}

// ---------------------------------------------------------------------------- park entrance

void UpgradeSectionParkEntranceView::Awake() {
    UpgradeSectionView::Awake();
    EventsController::RegisterListener(GameControllerEvent::GameReseted, this, &UpgradeSectionParkEntranceView::OnGameReseted);
}

void UpgradeSectionParkEntranceView::OnDestroy() {
    EventsController::UnregisterListener(GameControllerEvent::GameReseted, this, &UpgradeSectionParkEntranceView::OnGameReseted);
    UpgradeSectionView::OnDestroy();
}

bool UpgradeSectionParkEntranceView::Accepts(const SectionBase& s) const {
    return dynamic_cast<const SectionParkEntrance*>(&s) != nullptr;
}

void UpgradeSectionParkEntranceView::OpenSelf() {
    if (CanvasController* c = CanvasController::Instance()) c->ChangeViewTo<UpgradeSectionParkEntranceView>();
}

void UpgradeSectionParkEntranceView::OnGameReseted(const Payload&) {
    for (auto& row : standItems_)
        if (UpgradeParkEntranceStandItem* item = row.Get()) {
            // Gone from view and input now; freed at the end of the frame.
            item->gameObject().SetActive(false);
            world().Destroy(item->gameObject());
        }
    // The empty list is the signal for the next Refresh to build the rows again, from the curve
    // that holds by then.
    standItems_.clear();
}

// One row per level of the entrance's stands curve (five at most), hidden until its stand is
// in use. The rows go into `content`, which the layout places before the add-stand row.
void UpgradeSectionParkEntranceView::CreateStandRows() {
    const SectionBase* s = section_.Get();
    const UpgradeStandsData* curve = s ? s->Curves().stands : nullptr;
    // Without `content` the rows go directly under the panel's own object.
    eng::SceneObject* parent = content.Get() ? content.Get() : &gameObject();
    // Leaves `standItems_` empty, so the next Refresh tries again.
    if (!curve || !standItemTemplate) return;
    // A curve of three levels gives three rows, and one of eight is cut to MaxStands.
    const int rows = std::min(curve->MaxLevel(), ISeparateProgressableSection::MaxStands);
    for (int i = 0; i < rows; ++i) {
        eng::SceneObject& row = world().Instantiate(*standItemTemplate, parent);
        row.SetName("Stand_" + std::to_string(i + 1));
        row.SetActive(false);
        UpgradeParkEntranceStandItem* item = row.GetComponent<UpgradeParkEntranceStandItem>();
        if (!item) {
            eng::Log::Error("UpgradeSectionParkEntranceView: the stand row template has no UpgradeParkEntranceStandItem");
            // The row is useless without its component and would stay behind as a hidden child.
            // The loop ends here because every further copy of the same template would fail alike.
            world().Destroy(row);
            return;
        }
        standItems_.emplace_back(item);
    }
}

void UpgradeSectionParkEntranceView::Refresh() {
    SectionBase* s = section_.Get();
    SectionsController* sc = Sections();
    if (!s || !sc || !s->Data()) return;
    // Rows are built on the first fill and kept; later fills only switch them on or off and update
    // them.
    if (standItems_.empty()) CreateStandRows();
    const SectionData& d = *s->Data();
    const int stands = s->AsStand() ? s->AsStand()->StandsLevel : 0;
    for (size_t i = 0; i < standItems_.size(); ++i) {
        UpgradeParkEntranceStandItem* item = standItems_[i].Get();
        if (!item) continue;
        // Row i stands for stand i, counted from 0: with two stands in use, rows 0 and 1 show and
        // the rest are hidden.
        const bool used = static_cast<int>(i) < stands;
        item->gameObject().SetActive(used);
        // A hidden row is neither bound nor refreshed; it gets its offer in the first Refresh
        // after its stand comes into use.
        if (!used) continue;
        // Comparing the section is enough here: a row keeps its place in the list, so its kind and
        // stand index stay the same between refills.
        if (item->Offer().Section() != s) BindItem(item, OfferKind::StandProcessing, static_cast<int>(i));
        item->Refresh();
        // The level is read from the offer, so this has to follow the binding above.
        item->SetStandLevel(item->Offer().Level());
        // Stands are numbered from 1 for the player and from 0 in the code.
        item->SetIndex(static_cast<int>(i) + 1);
    }
    if (eng::Text* t = buildingNameText.Get()) t->SetTerm(d.sectionName);
    if (const IProfitableSection* p = s->AsProfitable()) SetText(levelCountText, std::to_string(p->ProfitLevel));
    SetText(standsText, StandsText(*s));
    SetText(nextBonusLevelText, NextBonusText(*s));
    ShowNextBonus(*s, nextBonusProgressBar.Get(), nextBonusContainer.Get());
    SetText(profitsText, Extensions::ToMoneyString(sc->GetProfit(s), 1.0f, false));
    SetText(customersServedCountText, PerMinuteText(sc->GetTotalParkEntranceCustomersServedPerMinute()));
    if (eng::Image* i = levelImage.Get()) i->sprite = d.icon;
    for (auto [item, kind] : {std::pair<UpgradeViewItem*, OfferKind>{upgradeProfitItem.Get(), OfferKind::Profit},
                              {upgradeAddStandItem.Get(), OfferKind::Stands}}) {
        if (!item) continue;
        // These two rows belong to the entrance as a whole, so they are bound without a stand
        // index, unlike the rows above.
        if (item->Offer().Section() != s || item->Offer().Kind() != kind) BindItem(item, kind);
        item->Refresh();
    }
    UpdateButtons();
}

// Takes the place of the base's version, so it repeats the base's test and button update and adds
// the queue figures. Those are written only here, not in Refresh: a row that has just appeared
// gets its queue text and bar colour at the next fixed step.
void UpgradeSectionParkEntranceView::FixedUpdate() {
    if (!section_ || !IsVisible()) return;
    const SectionsController* sc = Sections();
    const ClientsController* clients = ClientsController::Instance();
    const int stands = section_->AsStand() ? section_->AsStand()->StandsLevel : 0;
    // Stops at the smaller of the two counts: five rows with two stands handle rows 0 and 1, and
    // before any row is built the loop does not run.
    for (size_t i = 0; i < standItems_.size() && static_cast<int>(i) < stands; ++i) {
        UpgradeParkEntranceStandItem* item = standItems_[i].Get();
        if (!item) continue;
        // With no clients controller the queue counts as empty, and below, with no sections
        // controller, the rate counts as 0; the row is still written.
        const int waiting = clients ? clients->GetClientsCountWaitsInQueue(section_.Get(), static_cast<int>(i)) : 0;
        const float rate = sc ? sc->GetParkEntranceCustomersServedPerMinute(static_cast<int>(i)) : 0.0f;
        item->SetCustomersQueueText(waiting, rate);
        item->SetBarColor(waiting, rate);
    }
    UpdateButtons();
}

void UpgradeSectionParkEntranceView::UpdateButtons() {
    UpdateItem(upgradeProfitItem.Get());
    UpdateItem(upgradeAddStandItem.Get());
    const int stands = section_ && section_->AsStand() ? section_->AsStand()->StandsLevel : 0;
    // Rows past the stands in use are left out, as they may have no offer bound yet.
    for (size_t i = 0; i < standItems_.size() && static_cast<int>(i) < stands; ++i) UpdateItem(standItems_[i].Get());
}

// ------------------------------------------------------------------------------ snow lift

void UpgradeSectionSnowLiftView::Awake() { UpgradeSectionView::Awake(); }

bool UpgradeSectionSnowLiftView::Accepts(const SectionBase& s) const { return dynamic_cast<const SectionSnowLift*>(&s) != nullptr; }

void UpgradeSectionSnowLiftView::OpenSelf() {
    if (CanvasController* c = CanvasController::Instance()) c->ChangeViewTo<UpgradeSectionSnowLiftView>();
}

void UpgradeSectionSnowLiftView::Refresh() {
    SectionBase* s = section_.Get();
    // Unlike the universal and entrance panels, this one needs no SectionsController instance: the
    // figures come from the section itself and from static functions.
    if (!s || !s->Data()) return;
    const SectionData& d = *s->Data();
    if (eng::Text* t = buildingNameText.Get()) t->SetTerm(d.sectionName);
    if (eng::Text* t = upgradeDescriptionText.Get()) t->SetTerm(d.sectionDescription);
    SetText(standsText, StandsText(*s));
    SetText(processingTimeText, ProcessingTimeText(*s));
    SetText(customersServedCountText, PerMinuteText(SectionsController::GetCustomersServedPerMinute(*s)));
    if (eng::Image* i = levelImage.Get()) i->sprite = d.icon;
    if (eng::Text* t = upgradeViewItemLiftSpeedDescriptionText.Get()) {
        const UpgradeSnowLiftSpeedData* speed = s->Curves().liftSpeed;
        // The base speed is divided by 100 to make the fraction that is formatted as a percentage:
        // 80 goes in as 0.8, and a section without the curve gives 0. The result is the parameter
        // of the translated sentence.
        t->SetTerm("UpgradeViewLiftSpeedDescription",
                   {Extensions::ToPercentString(speed ? speed->BaseSpeed() / 100.0f : 0.0f, false)});
    }
    for (auto [item, kind] : {std::pair<UpgradeViewItem*, OfferKind>{upgradeLiftSpeedItem.Get(), OfferKind::LiftSpeed},
                              {upgradeLiftSlotsItem.Get(), OfferKind::LiftSlots},
                              {upgradeStandsItem.Get(), OfferKind::Stands},
                              {upgradeProcessingItem.Get(), OfferKind::Processing}}) {
        if (!item) continue;
        // All four rows sell upgrades of the same lift, so selecting another lift rebinds each of
        // them, while a refill for the same lift rebinds none.
        if (item->Offer().Section() != s || item->Offer().Kind() != kind) BindItem(item, kind);
        item->Refresh();
    }
    UpdateButtons();
}

void UpgradeSectionSnowLiftView::OnPreviousPosition() {
    eng::Log::Dev("OnPreviousPosition");
    Refresh();
}

void UpgradeSectionSnowLiftView::OnNextPosition() {
    eng::Log::Dev("OnNextPosition");
    Refresh();
}

// A panel laid out without one of these rows still updates the others, since UpdateItem skips
// null.
void UpgradeSectionSnowLiftView::UpdateButtons() {
    UpdateItem(upgradeLiftSpeedItem.Get());
    UpdateItem(upgradeLiftSlotsItem.Get());
    UpdateItem(upgradeStandsItem.Get());
    UpdateItem(upgradeProcessingItem.Get());
}

// -------------------------------------------------------------------------------- toilets

void UpgradeSectionToiToiView::Awake() { UpgradeSectionView::Awake(); }

bool UpgradeSectionToiToiView::Accepts(const SectionBase& s) const { return dynamic_cast<const SectionToiToi*>(&s) != nullptr; }

void UpgradeSectionToiToiView::OpenSelf() {
    if (CanvasController* c = CanvasController::Instance()) c->ChangeViewTo<UpgradeSectionToiToiView>();
}

void UpgradeSectionToiToiView::Refresh() {
    SectionBase* s = section_.Get();
    if (!s || !s->Data()) return;
    const SectionData& d = *s->Data();
    if (eng::Text* t = buildingNameText.Get()) t->SetTerm(d.sectionName);
    SetText(standsCountText, StandsText(*s));
    SetText(processingTimeText, ProcessingTimeText(*s));
    // The level shown here is the processing level; this panel writes no profit level, profit or
    // milestone bar.
    if (const IUniteProgressableSection* u = s->AsUnite()) SetText(levelCountText, std::to_string(u->ProcessingLevel));
    SetText(customersServedCountText, PerMinuteText(SectionsController::GetCustomersServedPerMinute(*s)));
    if (eng::Image* i = levelImage.Get()) i->sprite = d.icon;
    for (auto [item, kind] : {std::pair<UpgradeViewItem*, OfferKind>{upgradeProcessingSpeedItem.Get(), OfferKind::ToiToiProcessing},
                              {upgradeStandsItem.Get(), OfferKind::ToiToiStands},
                              {upgradeToiToiQueueItem.Get(), OfferKind::ToiToiQueue}}) {
        if (!item) continue;
        // The toilets have offer kinds of their own, so a row bound to the general Stands or
        // Processing kind would count as different and be bound again.
        if (item->Offer().Section() != s || item->Offer().Kind() != kind) BindItem(item, kind);
        item->Refresh();
    }
    if (UpgradeViewItemToiToiQueue* q = upgradeToiToiQueueItem.Get()) {
        // The cast is not checked at run time. It relies on `section_` being stored only after
        // Accepts has found a SectionToiToi, so an Accepts that took other types would break this
        // line.
        const auto& t = static_cast<const SectionToiToi&>(*s);
        const UpgradeToiToiQueueData* curve = s->Curves().toiToiQueue;
        // The bar runs from 0 to the curve's last level: queue level 3 of 10 is passed as 3 in the
        // range 0 to 10. Without a curve both ends are 0.
        q->UpdateProgressBar(static_cast<float>(t.QueueLevel), 0.0f, static_cast<float>(curve ? curve->MaxLevel() : 0));
    }
    UpdateButtons();
}

void UpgradeSectionToiToiView::UpdateButtons() {
    // The toilets' buttons are never locked by the tutorial.
    UpdateItem(upgradeProcessingSpeedItem.Get());
    UpdateItem(upgradeStandsItem.Get());
    UpdateItem(upgradeToiToiQueueItem.Get());
}

}  // namespace slopeside
