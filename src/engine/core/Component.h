#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace eng {

class SceneObject;
class Transform;
class Collider;
class World;

// Which per-frame hooks a component type overrides; the world keeps one list per hook so that
// components without a hook cost nothing per frame.
enum CallbackMask : uint8_t {
    kCallUpdate = 1,
    kCallFixedUpdate = 2,
    kCallLateUpdate = 4,
};

// Base of every component. Hooks (override them as public members):
// Awake and OnEnable run inside instantiation or scene load; Start once before the first
// Update; OnDisable on deactivation; OnDisable then OnDestroy on destruction (end of frame).
class Component : public Object {
public:
    // Per-type execution order: lower runs first in every hook pass. Redeclare to change it.
    static constexpr int ExecutionOrder = 0;

    Component() = default;
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }
    bool destroyRequested() const { return destroyRequested_; }
    int executionOrder() const { return OrderTable().value[orderIndex_]; }
    // The registered type name ("SaveController"), or the C++ type's name when unregistered.
    std::string TypeName() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Runs one hook of `c`; an exception thrown from it (or from an event listener it raised) ends
    // only that call: it is logged with the object and the component, once for each component and
    // hook, and the frame goes on.
    template <class F>
    static void CallHook(Component& c, const char* hook, F&& f) {
        try {
            f();
        } catch (...) {
            ReportHookFailure(c.Id(), hook, std::current_exception());
        }
    }
    // The log line of a failed hook or routine: "<hook> of <type> on '<object path>' failed: ...".
    static void ReportHookFailure(ObjectId component, const char* hook, std::exception_ptr error);

    // Routines hosted by this component: the first segment runs before StartRoutine returns.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

private:
    friend class SceneObject;
    friend class World;
    friend class RoutineScheduler;

    // (Packed into 48 bytes: a client carries about forty components. The hook-list places
    // live beside the world's per-type index, the execution order in a process-wide table.)
    SceneObject* owner_ = nullptr;
    uint64_t seq_ : 48 = 0;        // order of creation (ties of the execution order)
    uint64_t callbacks_ : 3 = 0;   // CallbackMask
    uint64_t enabled_ : 1 = true;
    uint64_t awoken_ : 1 = false;
    uint64_t started_ : 1 = false;
    uint64_t enabledCalled_ : 1 = false;  // OnEnable ran and OnDisable has not
    uint64_t pendingStart_ : 1 = false;
    uint64_t destroyRequested_ : 1 = false;
    RoutineHandle lastRoutine_;  // the newest routine it hosts; the scheduler links the others
    int32_t bucketSlot_ = -1;  // its place in the world's per-type index (see bucket_)
    int16_t bucket_ = -1;  // the world's per-type index this component is in
    uint8_t orderIndex_ = 0;  // its execution order, as an index into OrderTable()
    uint8_t reportedFailures_ = 0;  // hooks whose failure was logged (see ReportHookFailure)

    // The distinct execution orders of the process (a handful: most types keep 0).
    static constexpr std::size_t kMaxOrders = 256;
    struct Orders {
        int value[kMaxOrders] = {0};
        std::size_t count = 1;
    };
    static Orders& OrderTable() {
        static Orders table;
        return table;
    }
    static uint8_t OrderIndexOf(int order);
};

namespace detail {
template <class T>
constexpr uint8_t CallbacksOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kCallUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kCallFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kCallLateUpdate;
    return m;
}
}  // namespace detail

}  // namespace eng
