#pragma once
#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/economy/SectionType.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/MonoSingleton.h"
#include "game/simulation/ClientsData.h"

namespace slopeside {

class CarAgent;
class ClientAgent;
class SectionBase;

// Creates every client, keeps the living ones, removes them when they leave, and puts parked
// cars of the last session back at start-up.
class ClientsController : public MonoSingleton<ClientsController> {
public:
    const ClientsData* data = nullptr;
    int PreviousSessionAgentsCount = 0;
    template <class V> void Reflect(V& v) { v("data", data); }

    struct ClientsControllerSaveData {
        int PreviousSessionAgentsCount = 0;
    };
    static constexpr const char* SaveKey = "clientsControllerData";

    // The authored values, or the defaults without an asset.
    const ClientsData& Data() const { return data ? *data : kDefaults; }
    // The living clients in the order they came.
    const std::vector<eng::Ref<ClientAgent>>& Agents() const;
    // How many clients are inside, without closing the list's gaps (for per-frame counts).
    size_t Count() const { return agents_.size() - gaps_; }

    void OnEnable() override;
    void OnDisable() override;

    // An instance of a template drawn uniformly, at the pose, listed (not yet set up).
    ClientAgent* SpawnClient(const eng::Vec3& pos, const eng::Quat& rot, const std::vector<const eng::Template*>& templates);
    void DestroyClient(ClientAgent* agent);
    bool HasOwnSkis() const;
    const std::string& GetRandomPaletteTexture() const;
    bool GetRandomChanceToMultipleCustomer() const;
    int GetClientsCountWaitsInQueue() const;
    int GetClientsCountWaitsInQueue(const SectionBase* section, int standIndex) const;
    int GetTotalClientsCountWaitsInParkEntranceQueue() const;
    bool IsAllCustomersInsideCar(const CarAgent* car) const;
    void ResetValues() { PreviousSessionAgentsCount = 0; }

    // Lets the clients of a car out (one, or two by the carpooling chance), 0.5 s apart.
    void LetClientsOut(CarAgent* car);

    // Totals for reports: clients created and gone, services paid and their money by section.
    long spawnedCount = 0;
    long leftCount = 0;
    struct ServiceStats {
        long served = 0;
        double earned = 0.0;
    };
    std::map<SectionType, ServiceStats> services;
    void RecordService(SectionType type) { services[type].served += 1; }
    void RecordPayment(SectionType type, double amount) { services[type].earned += amount; }
    // Rides to the top station, descents finished (slopes and slalom), lesson laps finished.
    long liftRides = 0;
    long descents = 0;
    long slalomRuns = 0;
    long lessons = 0;
    // Clients who gave up a queue for another service, by the queue's section type.
    std::array<long, static_cast<size_t>(SectionType::ObservationTower) + 1> queueGiveUps{};
    // Clients sent home before a section's queue because it was full (the toilets).
    std::map<SectionType, long> turnedAway;
    // Time clients stood in a queue before their service began, over every service started.
    struct QueueWaitStats {
        long count = 0;
        double total = 0.0;
        double max = 0.0;
        double Mean() const { return count > 0 ? total / static_cast<double>(count) : 0.0; }
    };
    QueueWaitStats queueWaits;
    void RecordQueueWait(double seconds) {
        queueWaits.count += 1;
        queueWaits.total += seconds;
        if (seconds > queueWaits.max) queueWaits.max = seconds;
    }
    // Every living client's time since it was created, for the report's oldest client.
    double OldestInsideSeconds() const;

private:
    inline static const ClientsData kDefaults{};
    void OnEverythingLoaded(const Payload&);
    void OnPostEverythingLoaded(const Payload&);
    void OnPrepareSaveData(const Payload&);
    void OnCarPathCompleted(const Payload& p);
    eng::Routine LetClientsOutRoutine(eng::Ref<CarAgent> car, bool recreated);

    void Compact() const;

    // In the order of creation, with spawnTimes_[i] the creation time of agents_[i] (so a
    // client is found by binary search). A client that left leaves a null entry behind until
    // the list is next read from outside or too many gaps have gathered.
    mutable std::vector<eng::Ref<ClientAgent>> agents_;
    mutable std::vector<double> spawnTimes_;
    mutable size_t gaps_ = 0;
};

void to_json(nlohmann::ordered_json& j, const ClientsController::ClientsControllerSaveData& d);
void from_json(const nlohmann::ordered_json& j, ClientsController::ClientsControllerSaveData& d);

}  // namespace slopeside
