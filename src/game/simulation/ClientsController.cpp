/*
 * Spawns clients, lists them while they are inside and removes them when they leave. A car that
 * finishes its path at a parking slot starts a routine that spawns its one or two clients. The
 * list is a pair of parallel vectors in order of creation time; a removal only nulls an entry, so
 * the loops here skip nulls and Compact closes the gaps later. The saved car count is read when
 * the scene has loaded, limited to the parking's capacity in the event after that, and replaced
 * when a save is prepared.
 */
#include "game/simulation/ClientsController.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/RandomUtil.h"
#include "game/persistence/SaveController.h"
#include "game/persistence/SavedValues.h"
#include "game/progression/EpicUpgradesController.h"
#include "game/simulation/CarAgent.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

const ClientsData& ClientsController::Data() const {
    static const ClientsData defaults;
    return data ? *data : defaults;
}

// These four registrations must match OnDisable pair for pair: a handler added here alone would
// stay registered with this pointer after the component is disabled.
void ClientsController::OnEnable() {
    EventsController::RegisterListener(SceneEvent::EverythingLoaded, this, &ClientsController::OnEverythingLoaded);
    EventsController::RegisterListener(SceneEvent::PostEverythingLoaded, this, &ClientsController::OnPostEverythingLoaded);
    EventsController::RegisterListener(SaveControllerEvent::PrepareSaveData, this, &ClientsController::OnPrepareSaveData);
    EventsController::RegisterListener(CarAgentEvent::PathCompleted, this, &ClientsController::OnCarPathCompleted);
}

void ClientsController::OnDisable() {
    EventsController::UnregisterListener(SceneEvent::EverythingLoaded, this, &ClientsController::OnEverythingLoaded);
    EventsController::UnregisterListener(SceneEvent::PostEverythingLoaded, this, &ClientsController::OnPostEverythingLoaded);
    EventsController::UnregisterListener(SaveControllerEvent::PrepareSaveData, this, &ClientsController::OnPrepareSaveData);
    EventsController::UnregisterListener(CarAgentEvent::PathCompleted, this, &ClientsController::OnCarPathCompleted);
}

ClientAgent* ClientsController::SpawnClient(const eng::Vec3& pos, const eng::Quat& rot,
                                            const std::vector<const eng::Template*>& templates) {
    const eng::Template* t = RandomUtil::GetRandom(templates);
    if (!t) {
        eng::Log::Error("ClientsController: no client templates to spawn from");
        return nullptr;
    }
    eng::SceneObject& obj = world().Instantiate(*t, pos, rot);
    ClientAgent* agent = obj.GetComponent<ClientAgent>();
    if (!agent) {
        eng::Log::Error("client template '{}' has no ClientAgent", t->name());
        world().Destroy(obj);
        return nullptr;
    }
    // The same time goes into the agent and into spawnTimes_, which is how DestroyClient finds the
    // entry. Appending keeps spawnTimes_ sorted as long as time does not run backwards, and both
    // vectors must grow together.
    agent->spawnTime = eng::Time::time();
    agents_.emplace_back(agent);
    spawnTimes_.push_back(agent->spawnTime);
    ++spawnedCount;
    return agent;
}

const std::vector<eng::Ref<ClientAgent>>& ClientsController::Agents() const {
    // The reference is to the live vector, not a copy: a later SpawnClient may reallocate it, and
    // DestroyClient may null an entry or shift the rest through Compact, so do neither while
    // iterating over it.
    Compact();
    return agents_;
}

void ClientsController::Compact() const {
    // Also drops the entries of clients destroyed by other means.
    if (gaps_ == 0) return;
    size_t to = 0;
    // Survivors slide down in place, which keeps their order and so the sorting of the times. With
    // A, null, C at times 1, 2, 3 the result is A, C at 1, 3. The index advances only after both
    // vectors are written.
    for (size_t from = 0; from < agents_.size(); ++from) {
        if (!agents_[from]) continue;
        agents_[to] = agents_[from];
        spawnTimes_[to++] = spawnTimes_[from];
    }
    agents_.resize(to);
    spawnTimes_.resize(to);
    gaps_ = 0;
}

void ClientsController::DestroyClient(ClientAgent* agent) {
    if (!agent) return;
    // Its entry among those created at the same time; anywhere in the list if its time changed.
    const auto first = std::lower_bound(spawnTimes_.begin(), spawnTimes_.end(), agent->spawnTime);
    // With times 1, 2, 2, 3 and the wanted client at index 2, the lower bound gives 1 and the walk
    // steps on to 2. Nulled entries keep their time, so the vector stays searchable and the walk
    // passes over them.
    size_t i = static_cast<size_t>(first - spawnTimes_.begin());
    while (i < agents_.size() && spawnTimes_[i] == agent->spawnTime && agents_[i].Get() != agent) ++i;
    if (i >= agents_.size() || agents_[i].Get() != agent)
        i = static_cast<size_t>(std::find(agents_.begin(), agents_.end(), agent) - agents_.begin());
    if (i < agents_.size()) {
        agents_[i] = nullptr;
        // Compaction waits until the gaps exceed both 64 and half the list: with 100 entries it
        // runs at the 65th gap, with 200 at the 101st.
        if (++gaps_ > 64 && gaps_ * 2 > agents_.size()) Compact();
    }
    agent->ResetProgressableTarget();
    ++leftCount;
    world().Destroy(agent->gameObject());
}

bool ClientsController::HasOwnSkis() const {
    const SectionsController* sections = SectionsController::Instance();
    const SectionBase* rental = sections ? sections->GetSectionByType(SectionType::SkiRental) : nullptr;
    // With no rental to go to, or one not bought yet, the answer is true without a draw. After
    // that each call draws anew, so a caller that needs one lasting answer per client must store
    // it.
    if (!rental || !rental->IsBought) return true;
    return RandomUtil::GetRandomTrue(Data().clientsOwnSkiChance);
}

const std::string& ClientsController::GetRandomPaletteTexture() const {
    // The palette's own entry (the same draw as RandomUtil::GetRandom): painting a client copies no text.
    static const std::string none;
    const std::vector<std::string>& palette = Data().texturePalette;
    if (palette.empty()) return none;
    return palette[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(palette.size())))];
}

bool ClientsController::GetRandomChanceToMultipleCustomer() const {
    // Without the epic upgrades controller in the loaded scenes there is no carpooling bonus.
    const EpicUpgradesController* epic = EpicUpgradesController::Instance();
    const EpicUpgrade* u = epic ? epic->GetEpicUpgradeByType(EpicUpgradeType::CarpoolingMarketing) : nullptr;
    return u && RandomUtil::GetRandomTrue(EpicUpgradesController::GetCurrentBonusValue(*u));
}

int ClientsController::GetClientsCountWaitsInQueue() const {
    int n = 0;
    for (const auto& a : agents_)
        if (a && a->WaitsInQueue()) ++n;
    return n;
}

int ClientsController::GetClientsCountWaitsInQueue(const SectionBase* section, int standIndex) const {
    int n = 0;
    for (const auto& a : agents_) {
        if (!a || !a->WaitsInQueue()) continue;
        ProgressableObjective* t = a->ProgressableTarget.Get();
        // A section that is null or has no AsSeparate view counts zero clients; the null test also
        // stops a target without a parent from matching a null section.
        if (t && t->ParentSectionBase() == section && section && section->AsSeparate() && t->StandIndex == standIndex) ++n;
    }
    return n;
}

int ClientsController::GetTotalClientsCountWaitsInParkEntranceQueue() const {
    const SectionsController* sections = SectionsController::Instance();
    const SectionBase* entrance = sections ? sections->GetSectionByType(SectionType::ParkEntrance) : nullptr;
    if (!entrance || !entrance->AsStand()) return 0;
    int n = 0;
    // At most the first five stands are added up: a StandsLevel of 3 reads indexes 0 to 2, one of
    // 7 still stops at 4.
    for (int i = 0; i < entrance->AsStand()->StandsLevel && i < 5; ++i) n += GetClientsCountWaitsInQueue(entrance, i);
    return n;
}

double ClientsController::OldestInsideSeconds() const {
    double oldest = 0.0;
    const double now = eng::Time::time();
    // Reads the agent's own spawnTime, not spawnTimes_. At time 100, clients created at 40 and 70
    // give 60; an empty list gives 0.
    for (const auto& a : agents_)
        if (a) oldest = std::max(oldest, now - a->spawnTime);
    return oldest;
}

bool ClientsController::IsAllCustomersInsideCar(const CarAgent* car) const {
    // True means that no listed client refers to this car, so it also holds before the first
    // client has got out.
    for (const auto& a : agents_)
        if (a && a->Car.Get() == car) return false;
    return true;
}

void ClientsController::OnCarPathCompleted(const Payload& p) {
    const auto* car = p.TryGet<CarAgent*>();
    if (!car || !*car) return;
    if ((*car)->IsAtParkingSlot()) {
        LetClientsOut(*car);
    } else {
        // A car that stops anywhere but a parking slot lets nobody out.
        world().Destroy((*car)->gameObject());
    }
}

void ClientsController::LetClientsOut(CarAgent* car) {
    // The flag is read once here, so both clients get the same value even if the car's changes
    // during the wait.
    StartRoutine(LetClientsOutRoutine(eng::Ref<CarAgent>(car), car->ForcedSpawnOnNewSession));
}

eng::Routine ClientsController::LetClientsOutRoutine(eng::Ref<CarAgent> car, bool recreated) {
    const int count = GetRandomChanceToMultipleCustomer() ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        // The car may be destroyed during the half-second wait, so the Ref is tested again on each
        // round and a client still to come is dropped.
        if (!car) co_return;
        const eng::SceneObject* locator = car->clientLocator.Get();
        const eng::Transform& at = locator ? locator->transform() : car->transform();
        ClientAgent* agent = SpawnClient(at.position(), at.rotation(), Data().clientTemplates);
        if (!agent) co_return;
        agent->ForcedSpawnOnNewSession = recreated;
        agent->Set(car.Get());
        co_await eng::WaitForSeconds(0.5);
    }
}

void ClientsController::OnEverythingLoaded(const Payload&) {
    SaveController* save = SaveController::Instance();
    if (!save) return;
    try {
        ClientsControllerSaveData record;
        // The record is local and copied only on success, so a failed read leaves the member as it
        // was.
        if (save->TryGetData(SaveKey, record)) PreviousSessionAgentsCount = record.PreviousSessionAgentsCount;
    } catch (const std::exception& e) {
        save->ReportRestoreFailure(SaveKey, e.what());
    }
}

void ClientsController::OnPostEverythingLoaded(const Payload&) {
    // The cars of the last session are put back by the vehicle spawner, 0.5 s after this
    // event, from PreviousSessionAgentsCount; their clients come out through LetClientsOut.
    // By now the parking has its restored level: no more cars come back than it can hold.
    const ParkingController* parking = ParkingController::Instance();
    const int capacity = parking ? parking->GetTotalParkingSlots() : 0;
    PreviousSessionAgentsCount = saved::Clamp(PreviousSessionAgentsCount, 0, capacity, "PreviousSessionAgentsCount");
}

void ClientsController::OnPrepareSaveData(const Payload&) {
    const ParkingController* parking = ParkingController::Instance();
    // Half the slots are stored, rounded down, whatever the number of cars parked: 7 slots give 3.
    PreviousSessionAgentsCount = parking ? parking->GetTotalParkingSlots() / 2 : 0;
    if (SaveController* save = SaveController::Instance())
        save->SetData(SaveKey, ClientsControllerSaveData{PreviousSessionAgentsCount});
}

void to_json(nlohmann::ordered_json& j, const ClientsController::ClientsControllerSaveData& d) {
    saved::RecordWriter{j}("PreviousSessionAgentsCount", d.PreviousSessionAgentsCount);
}

void from_json(const nlohmann::ordered_json& j, ClientsController::ClientsControllerSaveData& d) {
    // A missing key makes at throw, so a damaged record is an error instead of quietly reading as
    // 0. The key must match the one written by to_json.
    d.PreviousSessionAgentsCount = saved::AsInt(j.at("PreviousSessionAgentsCount"), "PreviousSessionAgentsCount", false);
}

}  // namespace slopeside
