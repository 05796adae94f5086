#pragma once
// Furniture that follows a section's levels (the modular jacuzzi and the rows of its places)
// and the restaurant's tables, whose seats clients take at random.
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/foundation/Payload.h"
#include "game/simulation/AgentItems.h"

namespace slopeside {

class ProgressableObjective;

// A table with seats. The table step reserves a seat for one client and frees it afterwards.
class RestaurantTable : public eng::Component {
public:
    struct Point {
        eng::Ref<eng::SceneObject> destinationTransform;  // where the client stands
        eng::Ref<eng::SceneObject> sitTransform;          // the seat
        eng::Ref<PartialItems> tableTray;                 // the tray shown on the table
        bool IsBusy = false;
        template <class V> void Reflect(V& v) {
            v("destinationTransform", destinationTransform);
            v("sitTransform", sitTransform);
            v("tableTray", tableTray);
        }
    };
    std::vector<Point> points;
    template <class V> void Reflect(V& v) { v("points", points); }

    bool HasFreeAnyPlace() const;
    // A free seat drawn uniformly; nullptr when all are taken.
    Point* GetRandomFreePoint();
};

// A row of places centred on this object: every child is switched off, then the first
// `count` are switched on and laid out `spacing` apart along the local x axis.
class LocatorsHorizontalGroup : public eng::Component {
public:
    void SetActiveLocatorsCount(int count, float spacing);
    eng::SceneObject* GetLocatorByIndex(int index) const;
};

// The jacuzzi's places: laid out for the jacuzzi's stands when it starts and after every
// stands upgrade; the clients waiting in its queues are then put at their new queue places.
class JacuzziLocatorsHorizontalGroup : public LocatorsHorizontalGroup {
public:
    static constexpr double QueueRefreshDelay = 0.1;
    float spacing = 1.0f;
    template <class V> void Reflect(V& v) { v("spacing", spacing); }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Layout();

private:
    void OnStandsUpgraded(const Payload&);
    eng::Routine RefreshQueues();
};

// The modular jacuzzi: one basin piece per stand in use, in a row between two end pieces.
class JacuzziModularGroup : public eng::Component {
public:
    float spacing = 1.0f;
    float firstAndLastSpacing = 1.0f;
    eng::Ref<eng::SceneObject> firstObject;
    eng::Ref<eng::SceneObject> lastObject;
    std::vector<eng::Ref<eng::SceneObject>> insideObjects;
    int editorLevel = 1;
    template <class V> void Reflect(V& v) {
        v("spacing", spacing);
        v("firstAndLastSpacing", firstAndLastSpacing);
        v("firstObject", firstObject);
        v("lastObject", lastObject);
        v("insideObjects", insideObjects);
        v("editorLevel", editorLevel);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // Lays the pieces out for `standsCount` stands and raises JacuzziModularGroupEvent::Updated.
    void UpdatePositions(int standsCount);
    void UpdatePositionsEditor() { UpdatePositions(editorLevel); }

private:
    void OnStandsUpgraded(const Payload& p);
};

// On a service point: runs its actions when it starts and after every re-layout of the
// modular jacuzzi while the point is in the scene.
class InvokeExtraActionsWhenJacuzziUpgraded : public eng::Component {
public:
    bool invokeOnStart = true;
    eng::ActionList onUpgraded;
    template <class V> void Reflect(V& v) {
        v("invokeOnStart", invokeOnStart);
        v("onUpgraded", onUpgraded);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Start() override;

private:
    void OnUpdated(const Payload&);
    eng::Ref<ProgressableObjective> thisProgressable_;
    bool listening_ = false;
};

// Operations for action lists after a re-layout: the bathing client of a point and the
// point's own place (its progress display) follow the jacuzzi place of the same stand.
class OnJacuzziUpdateExtraActions : public eng::Component {
public:
    eng::Ref<ProgressableObjective> progressableObjective;
    template <class V> void Reflect(V& v) { v("progressableObjective", progressableObjective); }
    void UpdateAgentPosition();
    void UpdateProgressCanvasPosition();

private:
    ProgressableObjective* JacuzziPoint() const;
};

// The furniture's operations callable from authored action lists.
void RegisterFurnitureActions();

}  // namespace slopeside
