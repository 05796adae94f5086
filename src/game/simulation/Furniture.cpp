/*
 * Picks free places at restaurant tables and rearranges the jacuzzi's pieces as its stands are
 * upgraded. Both jacuzzi groups lay themselves out at Start and again on SectionStandsUpgraded.
 * The locator row then has the queueing clients placed again after a delay, while the modular
 * basin sends JacuzziModularGroupEvent::Updated, which InvokeExtraActionsWhenJacuzziUpgraded
 * answers by running its action list. The methods registered at the end can move a client in
 * service, and its point, to the jacuzzi stand with the same index.
 */
#include "game/simulation/Furniture.h"

#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/ServiceSteps.h"

namespace slopeside {

namespace {
// The jacuzzi's stands in use; one when there is no jacuzzi (a row always has a piece).
int JacuzziStands() {
    const SectionsController* sections = SectionsController::Instance();
    const SectionBase* s = sections ? sections->GetSectionByType(SectionType::Jacuzzi) : nullptr;
    const IStandSection* stands = s ? s->AsStand() : nullptr;
    return stands ? stands->StandsLevel : 1;
}
}  // namespace

// ------------------------------------------------------------------------------ the tables

bool RestaurantTable::HasFreeAnyPlace() const {
    for (const Point& p : points)
        if (!p.IsBusy) return true;
    return false;
}

RestaurantTable::Point* RestaurantTable::GetRandomFreePoint() {
    // One list serves every table, which works because it is refilled on each call and only a
    // pointer into points is returned. Nothing is reserved here: until IsBusy is set on the point,
    // a second call can return the same one.
    static std::vector<Point*> free;  // kept between calls: clients ask all the time
    free.clear();
    for (Point& p : points)
        if (!p.IsBusy) free.push_back(&p);
    return RandomUtil::GetRandom(free);
}

// ------------------------------------------------------------------------------- the rows

void LocatorsHorizontalGroup::SetActiveLocatorsCount(int count, float spacing) {
    eng::SceneObject& self = gameObject();
    for (const auto& c : self.children()) c->SetActive(false);
    for (int i = 0; i < count && static_cast<size_t>(i) < self.childCount(); ++i) {
        eng::SceneObject* c = self.GetChild(static_cast<size_t>(i));
        c->SetActive(true);
        const float fi = static_cast<float>(i), fc = static_cast<float>(count);
        // Centres the row on the local origin: with count 3 and spacing 2 the x values are -2, 0
        // and 2.
        c->transform().SetLocalPosition({spacing * 0.5f + fi * spacing - fc * spacing * 0.5f, 0.0f, 0.0f});
    }
}

eng::SceneObject* LocatorsHorizontalGroup::GetLocatorByIndex(int index) const {
    const eng::SceneObject& self = gameObject();
    // Inactive children count too, so an index beyond the active row still returns a locator; only
    // one outside the child list gives null.
    return index >= 0 && static_cast<size_t>(index) < self.childCount() ? self.GetChild(static_cast<size_t>(index)) : nullptr;
}

void JacuzziLocatorsHorizontalGroup::OnEnable() {
    EventsController::RegisterListener(SectionsControllerEvent::SectionStandsUpgraded, this,
                                       &JacuzziLocatorsHorizontalGroup::OnStandsUpgraded);
}

void JacuzziLocatorsHorizontalGroup::OnDisable() {
    EventsController::UnregisterListener(SectionsControllerEvent::SectionStandsUpgraded, this,
                                         &JacuzziLocatorsHorizontalGroup::OnStandsUpgraded);
}

void JacuzziLocatorsHorizontalGroup::Start() { Layout(); }

// The payload is not read, so an upgrade of another section also lays the row out again, to the
// same places if the jacuzzi's level is unchanged.
void JacuzziLocatorsHorizontalGroup::OnStandsUpgraded(const Payload&) { Layout(); }

void JacuzziLocatorsHorizontalGroup::Layout() {
    SetActiveLocatorsCount(JacuzziStands(), spacing);
    StartRoutine(RefreshQueues());
}

eng::Routine JacuzziLocatorsHorizontalGroup::RefreshQueues() {
    // Section and clients are looked up after the wait, so the clients placed are those in the
    // lists at that time, not those at the upgrade.
    co_await eng::WaitForSeconds(QueueRefreshDelay);
    const SectionsController* sections = SectionsController::Instance();
    SectionBase* s = sections ? sections->GetSectionByType(SectionType::Jacuzzi) : nullptr;
    IProgressableSection* points = s ? s->AsProgressable() : nullptr;
    if (!points) co_return;
    for (const auto& p : points->ProgressableObjectives) {
        if (!p) continue;
        const auto clients = p->GetClients();  // a copy: placing a client touches no list
        for (const auto& c : clients)
            if (c) c->ForceSetQueuePosition();
    }
}

// ---------------------------------------------------------------------- the modular basin

void JacuzziModularGroup::OnEnable() {
    EventsController::RegisterListener(SectionsControllerEvent::SectionStandsUpgraded, this,
                                       &JacuzziModularGroup::OnStandsUpgraded);
}

void JacuzziModularGroup::OnDisable() {
    EventsController::UnregisterListener(SectionsControllerEvent::SectionStandsUpgraded, this,
                                         &JacuzziModularGroup::OnStandsUpgraded);
}

void JacuzziModularGroup::Start() { UpdatePositions(JacuzziStands()); }

void JacuzziModularGroup::OnStandsUpgraded(const Payload& p) {
    const auto* s = p.TryGet<SectionBase*>();
    if (!s || !*s || (*s)->Type() != SectionType::Jacuzzi) return;
    const IStandSection* stands = (*s)->AsStand();
    UpdatePositions(stands ? stands->StandsLevel : 1);
}

void JacuzziModularGroup::UpdatePositions(int standsCount) {
    // A null reference still uses up its index here, so with three stands and the second entry
    // null only two pieces are shown. They are then spaced by k, which leaves no hole in the row.
    for (size_t i = 0; i < insideObjects.size(); ++i)
        if (eng::SceneObject* o = insideObjects[i].Get()) o->SetActive(static_cast<int>(i) < standsCount);
    std::vector<eng::SceneObject*> shown;
    // activeInHierarchy is also false when a parent is inactive; then no piece is moved, but the
    // event at the end is still sent.
    for (const auto& ref : insideObjects)
        if (eng::SceneObject* o = ref.Get(); o && o->activeInHierarchy()) shown.push_back(o);
    const float m = static_cast<float>(shown.size());
    for (size_t k = 0; k < shown.size(); ++k) {
        eng::Transform& t = shown[k]->transform();
        // With spacing 2 and three pieces, x is -1, 1 and 3: a row centred on 1, not on the
        // origin.
        const float x = spacing * 0.5f + spacing * static_cast<float>(k) + 1.0f - spacing * m * 0.5f;
        t.SetLocalPosition({x, t.localPosition().y, 0.0f});
    }
    if (!shown.empty()) {
        // The end pieces follow the row: for a row from -1 to 3 and a firstAndLastSpacing of 1.5
        // they go to -2.5 and 4.5, keeping their own height.
        const eng::Vec3 head = shown.front()->transform().localPosition();
        const eng::Vec3 tail = shown.back()->transform().localPosition();
        if (eng::SceneObject* f = firstObject.Get())
            f->transform().SetLocalPosition({head.x - firstAndLastSpacing, f->transform().localPosition().y, head.z});
        if (eng::SceneObject* l = lastObject.Get())
            l->transform().SetLocalPosition({tail.x + firstAndLastSpacing, l->transform().localPosition().y, tail.z});
    }
    // Sent last so that listeners find the pieces in their final places.
    EventsController::TriggerEvent(JacuzziModularGroupEvent::Updated);
}

// ------------------------------------------------------------------ actions after a layout

void InvokeExtraActionsWhenJacuzziUpgraded::Awake() { thisProgressable_ = GetComponent<ProgressableObjective>(); }

void InvokeExtraActionsWhenJacuzziUpgraded::OnEnable() {
    // Registration lasts from the first enable until OnDestroy, through any disabling in between,
    // and the flag stops a second enable from registering twice. OnUpdated therefore has to test
    // for itself whether the point is active.
    if (listening_) return;
    listening_ = true;
    EventsController::RegisterListener(JacuzziModularGroupEvent::Updated, this, &InvokeExtraActionsWhenJacuzziUpgraded::OnUpdated);
}

void InvokeExtraActionsWhenJacuzziUpgraded::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    EventsController::UnregisterListener(JacuzziModularGroupEvent::Updated, this, &InvokeExtraActionsWhenJacuzziUpgraded::OnUpdated);
}

void InvokeExtraActionsWhenJacuzziUpgraded::Start() {
    if (invokeOnStart) eng::Invoke(onUpgraded);
}

void InvokeExtraActionsWhenJacuzziUpgraded::OnUpdated(const Payload&) {
    const ProgressableObjective* point = thisProgressable_.Get();
    if (point && point->gameObject().activeInHierarchy()) eng::Invoke(onUpgraded);
}

ProgressableObjective* OnJacuzziUpdateExtraActions::JacuzziPoint() const {
    const ProgressableObjective* point = progressableObjective.Get();
    // Callers rely on these tests: a non-null result means that progressableObjective and its
    // CurrentAgent exist, so they dereference them unchecked.
    if (!point || !point->CurrentAgent || !point->IsProgressing()) return nullptr;
    const SectionsController* sections = SectionsController::Instance();
    return sections ? sections->GetProgressableStandObjective(SectionType::Jacuzzi, point->StandIndex) : nullptr;
}

void OnJacuzziUpdateExtraActions::UpdateAgentPosition() {
    ProgressableObjective* jacuzzi = JacuzziPoint();
    if (!jacuzzi) return;
    const UseJacuzziAction* bath = jacuzzi->GetComponent<UseJacuzziAction>();
    // The point's own object is searched first and its children only if that finds nothing.
    // Without a seat the client stays where it is.
    if (!bath) bath = jacuzzi->GetComponentInChildren<UseJacuzziAction>(true);
    const eng::SceneObject* seat = bath ? bath->useLocator.Get() : nullptr;
    if (seat) progressableObjective->CurrentAgent->transform().SetPosition(seat->transform().position());
}

void OnJacuzziUpdateExtraActions::UpdateProgressCanvasPosition() {
    if (const ProgressableObjective* jacuzzi = JacuzziPoint())
        progressableObjective->transform().SetPosition(jacuzzi->transform().position());
}

void RegisterFurnitureActions() {
    // The names are plain strings, so renaming the class or a method in code does not change them
    // with it.
    eng::ActionRegistry::RegisterMethod<OnJacuzziUpdateExtraActions>("OnJacuzziUpdateExtraActions", "UpdateAgentPosition",
                                                                     &OnJacuzziUpdateExtraActions::UpdateAgentPosition);
    eng::ActionRegistry::RegisterMethod<OnJacuzziUpdateExtraActions>(
        "OnJacuzziUpdateExtraActions", "UpdateProgressCanvasPosition", &OnJacuzziUpdateExtraActions::UpdateProgressCanvasPosition);
}

}  // namespace slopeside
