#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {
class IProgressableSection;
class SectionBase;

// A service point: one client at a time is served here for its section's processing time.
// This is the point's state and service timing, as the sections drive it (stand index,
// registration, retirement, processing time) and as the queues read it (clients, the holder,
// the service in progress). The queue protocol on the clients' side and the authored
// behaviour steps come with the client simulation.
class ProgressableObjective : public eng::Component {
public:
    eng::Ref<eng::SceneObject> queueLocator;  // head of the queue; its local axes orient it

    int StandIndex = 0;
    bool IsInitialized = false;  // the owning section has listed the point
    bool IsMarkedUnused = false;  // its level object was replaced: it takes no new clients
    eng::Ref<ClientAgent> CurrentAgent;
    float ProgressValue = 0.0f;
    float ProgressMaxValue = 0.0f;

    template <class V> void Reflect(V& v) { v("queueLocator", queueLocator); }

    // The section that owns the point: the nearest section among its ancestors.
    IProgressableSection* ParentSection();
    SectionBase* ParentSectionBase();

    bool IsBusy() const { return CurrentAgent.Alive(); }
    bool IsBusy(const ClientAgent* agent) const { return agent && CurrentAgent.Get() == agent; }
    bool IsProgressing() const { return isProgressing_; }
    bool IsProgressing(const ClientAgent* agent) const { return isProgressing_ && IsBusy(agent); }

    // Gives the point to `agent` and starts its service.
    void SetCurrentAgent(ClientAgent* agent);
    // Ends the service of the holder; ignored when nobody holds the point.
    void StopProgress(ClientAgent* agent);
    // Re-reads the processing time, so an upgrade during a service changes its total time.
    void UpdateProcessingTime();

    void AddClient(ClientAgent* agent);
    void RemoveClient(const ClientAgent* agent);
    bool ContainsClientAgent(const ClientAgent* agent) const;
    // Every client that joined, in joining order, the one being served included.
    const std::vector<eng::Ref<ClientAgent>>& GetClients() const { return clients_; }
    int ClientsCount() const { return static_cast<int>(clients_.size()); }

    void Update() override;

private:
    float GetProgressMaxValue();

    std::vector<eng::Ref<ClientAgent>> clients_;
    eng::Ref<SectionBase> parentSection_;
    bool isProgressing_ = false;
};

}  // namespace slopeside
