#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/math/Math.h"

namespace eng {

// Progress of a scene load, unload or asset release; done on a later frame.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
};
using AsyncOp = std::shared_ptr<AsyncOperation>;

// Builds the objects of a named scene (from content files, or from code in tests).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool HasScene(const std::string& name) const = 0;
    // Adds the scene's root objects with `add`; no lifecycle calls happen while building.
    virtual void BuildScene(const std::string& name, const std::function<void(std::unique_ptr<SceneObject>)>& add) const = 0;
};

// Phases of a frame in which engine modules (physics, tweens, input) run their own work.
enum class FramePhase { AfterFixedStep, Input, AfterRoutines, AfterLateUpdate, Render };

// The running game: scenes, the process-lifetime object set, the lifecycle, the frame loop and
// the routines. One world is current at a time.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull() { return current_; }  // inline: controller lookups ask it often
    // Makes a world current for a scope (several worlds may live side by side; each frame of
    // Step runs with its own world current).
    class Scope {
    public:
        explicit Scope(World& world);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* previous_;
    };
    // Makes no world current for a scope: components added inside register with no world
    // (objects built to be kept aside, such as a template's prototype).
    class NoWorldScope {
    public:
        NoWorldScope();
        ~NoWorldScope();
        NoWorldScope(const NoWorldScope&) = delete;
        NoWorldScope& operator=(const NoWorldScope&) = delete;

    private:
        World* previous_;
    };

    // --- scenes ---------------------------------------------------------------------------
    void SetSceneSource(std::shared_ptr<SceneSource> source) { source_ = std::move(source); }
    void SetBuildScenes(std::vector<std::string> names) { buildScenes_ = std::move(names); }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    int sceneCountInBuildSettings() const { return static_cast<int>(buildScenes_.size()); }
    // Loads a scene synchronously and makes it active if none is (the first scene of a launch).
    Scene& LoadScene(const std::string& name);
    // Additive background load: completes at the start of a later frame.
    AsyncOp LoadSceneAsync(const std::string& name);
    AsyncOp UnloadSceneAsync(const std::string& name);
    AsyncOp UnloadUnusedAssets();
    Scene* GetSceneByName(const std::string& name) const;
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return scenes_; }
    Scene* activeScene() const { return active_; }
    bool SetActiveScene(Scene& scene);
    Scene& persistentScene() { return *persistent_; }
    // Moves the object's root to the process-lifetime set, which no scene unload touches.
    void DontDestroyOnLoad(SceneObject& object);
    using SceneCallback = std::function<void(Scene&)>;
    int AddSceneLoadedListener(SceneCallback cb);
    void RemoveSceneLoadedListener(int id);
    int AddSceneUnloadedListener(SceneCallback cb);
    void RemoveSceneUnloadedListener(int id);

    // --- objects --------------------------------------------------------------------------
    // A new empty object at the root of the active scene (or under `parent`).
    SceneObject& CreateObject(const std::string& name, SceneObject* parent = nullptr);
    // A copy of the template named exactly like it, placed at the template's own pose (or the
    // given world pose), under `parent` or at the root of the active scene. Awake and OnEnable
    // of its active components run before this returns.
    SceneObject& Instantiate(const Template& t, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    // Adds a built tree to the world (at the root of `scene`, or under `parent`) and runs
    // the lifecycle of its active part.
    SceneObject& Adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent, Scene* scene = nullptr);
    // The same in two steps: attach without lifecycle calls, then run the lifecycle.
    SceneObject& Attach(std::unique_ptr<SceneObject> tree, SceneObject* parent, Scene* scene = nullptr);
    void ActivateAttached(SceneObject& object);
    // Recomputes the active state of a live subtree and runs the matching lifecycle calls.
    void ActivateAttachedInternal(SceneObject& object, bool parentActive, std::vector<SceneObject*>& changed);
    // Deferred destruction at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Immediate destruction (OnDisable, OnDestroy, then the memory is freed).
    void DestroyImmediate(SceneObject& object);

    // Every component of type T in hierarchy order over the loaded scenes (load order), then
    // the process-lifetime set. Inactive objects are skipped unless includeInactive.
    template <class T> std::vector<T*> FindAll(bool includeInactive = false) const;
    template <class T> T* FindFirst(bool includeInactive = false) const;
    // First component of type T on an active object (the controller lookup); fast even when
    // there is none.
    template <class T> T* FindFirstActive() const;
    // Every live component whose exact type is T, inactive ones included, in no fixed order: for
    // per-frame passes (drawing) that must neither walk the hierarchy nor allocate.
    template <class T> const PooledVector<Component*>& ComponentsOfExactType() const {
        return ComponentsOfExactType(std::type_index(typeid(T)));
    }
    const PooledVector<Component*>& ComponentsOfExactType(std::type_index type) const;
    // Calls f(T&) for every component of type T or of a type derived from it whose object is
    // active in a loaded scene (what FindAll finds), in no fixed order and without walking the
    // hierarchy: each per-type index is tested once for T. `f` must not add or remove components.
    template <class T, class F> void ForEachActive(F&& f) const;
    // Changes whenever, in any world, a component is added or removed or an object's active
    // state or scene changes: a lookup that found nothing stays true while it is unchanged.
    static uint64_t structureVersion() { return structureVersion_; }
    // A lookup cached by type (a controller's Instance): the object found in this world, or
    // the structure version at which there was none. Each world holds its own, so a game never
    // sees another world's controllers.
    struct CachedLookup {
        ObjectId found;
        uint64_t absentAtVersion = 0;
    };
    template <class T> CachedLookup& LookupFor() {
        static const size_t slot = NextLookupSlot();
        if (slot >= lookups_.size()) lookups_.resize(slot + 1);
        return lookups_[slot];
    }

    // --- frames ---------------------------------------------------------------------------
    // Runs one frame of `dt` unscaled seconds.
    void Step(float dt);
    // Runs frames of `dt` until `seconds` of scaled game time have passed.
    void RunFor(double seconds, float dt = 1.0f / 60.0f);
    void Pause(bool paused);
    bool paused() const { return paused_; }
    // Application quit: OnApplicationQuit to every active component, then everything is destroyed.
    void Quit();
    bool quitting() const { return quitting_; }
    void AddSystem(FramePhase phase, std::function<void()> fn);

    RoutineScheduler& routines() { return scheduler_; }
    float maximumDeltaTime = 1.0f / 3.0f;

    // A list borrowed from the world's spares for the length of a scope and handed back empty,
    // so that activating or deactivating an object (pooled objects do it all the time)
    // allocates nothing once the spares exist. Nested activations borrow lists of their own.
    // Every spare is handed back with room for the longest list any of them held: the lists
    // take turns (and trade places with the destroy queues), and a spare that grew alone would
    // leave the others to grow one by one at some later frame.
    template <class T>
    struct SpareLists {
        std::vector<std::vector<T>> lists;
        std::size_t room = 64;
    };
    template <class T>
    class Scratch {
    public:
        explicit Scratch(SpareLists<T>& spares) : spares_(spares) {
            if (!spares_.lists.empty()) {
                list_ = std::move(spares_.lists.back());
                spares_.lists.pop_back();
            } else {
                list_.reserve(spares_.room);
            }
        }
        ~Scratch() {
            list_.clear();
            if (list_.capacity() > spares_.room) spares_.room = list_.capacity();
            else if (list_.capacity() < spares_.room) list_.reserve(spares_.room);
            spares_.lists.push_back(std::move(list_));
        }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        std::vector<T>& operator*() { return list_; }
        std::vector<T>* operator->() { return &list_; }

    private:
        SpareLists<T>& spares_;
        std::vector<T> list_;
    };
    Scratch<SceneObject*> ScratchObjects() { return Scratch<SceneObject*>(spareObjectLists_); }
    Scratch<ObjectId> ScratchIds() { return Scratch<ObjectId>(spareIdLists_); }

    // Internal lifecycle entry points used by SceneObject and Component.
    void OnObjectActivated(SceneObject& object);
    void OnObjectDeactivated(SceneObject& object);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);

private:
    // Where a component stands in each hook list (-1: not listed).
    struct HookPlaces {
        int32_t at[3] = {-1, -1, -1};
    };
    struct Bucket {
        std::type_index type;
        // From the pooled blocks: the counts of short-lived types (a descent's path) swing from
        // frame to frame, and a list reaching a new length takes a block another gave back.
        PooledVector<Component*> items;
        // Beside items, slot for slot, once a component with a hook has joined (types without
        // hooks, nearly all of them, keep none).
        PooledVector<HookPlaces> hooks;
    };
    HookPlaces* HookPlacesOf(const Component& c);
    struct MatchCache {
        bool (*isT)(Component*);
        std::vector<int8_t> state;  // per bucket: 0 unknown, 1 matches, -1 does not
        std::vector<uint32_t> matching;  // the buckets whose state is 1, in the order found
        std::vector<uint32_t> unknown;   // the buckets whose state is 0
        size_t seen = 0;                 // buckets entered in the two lists so far
    };
    struct PendingOp {
        enum Kind { Load, Unload, ReleaseAssets } kind;
        std::string name;
        AsyncOp op;
    };

    void RunPendingOps();
    void LoadNow(const std::string& name, const AsyncOp& op);
    void UnloadNow(const std::string& name, const AsyncOp& op);
    void RunStarts();
    void RunList(int list);
    void CompactLists();
    void DestroyQueued();
    void SetHierarchyActive(SceneObject& object, bool parentActive, std::vector<SceneObject*>& changed);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    template <class F> void ForEachActiveComponent(F&& f);
    template <class T> void FindAllIn(const SceneObject& o, bool includeInactive, std::vector<T*>& out) const;
    Component* FindFirstActiveImpl(std::type_index type, bool (*isT)(Component*)) const;
    // Per per-type index: 1 when its components are Ts, -1 when not, 0 when it is empty.
    const std::vector<int8_t>& IndexesOf(std::type_index type, bool (*isT)(Component*)) const;
    // Brings a type's cache up to the buckets there are now; a bucket is classified once it
    // has a component (its first one tells).
    void Classify(MatchCache& cache) const;
    Component* FindFirstInHierarchy(bool (*isT)(Component*)) const;
    static void SetSceneOf(SceneObject& object, Scene* scene);
    static size_t NextLookupSlot();

public:
    // Removes an object from its parent or scene and hands over its ownership (no lifecycle).
    std::unique_ptr<SceneObject> Detach(SceneObject& object);

private:
    void RunSystems(FramePhase phase);

    std::shared_ptr<SceneSource> source_;
    std::vector<std::string> buildScenes_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<PendingOp> pending_;
    std::map<int, SceneCallback> loadedListeners_;
    std::map<int, SceneCallback> unloadedListeners_;
    int nextListenerId_ = 1;

    // The per-frame hook lists by execution order, from the pooled blocks: their lengths follow
    // how many clients are switched on, and a list reaching a new length takes a block another
    // gave back instead of calling the heap.
    std::map<int, PooledVector<Component*>> lists_[3];
    // Entries of the hook lists (holes included) and the holes left by components that left
    // them: a list is closed up only once holes make an eighth of it, so that a frame in which
    // a few of many thousand components leave does not move (and touch) every one behind them.
    size_t listEntries_ = 0;
    size_t listHoles_ = 0;
    std::vector<ObjectId> pendingStart_;
    std::vector<Component*> startBatch_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> destroyComponentQueue_;
    // A deque: a system added while systems run leaves the others where they are.
    std::deque<std::pair<FramePhase, std::function<void()>>> systems_;
    uint64_t nextSeq_ = 1;
    bool paused_ = false;
    bool quitting_ = false;
    double fixedAccumulatorStart_ = 0.0;

    std::deque<Bucket> buckets_;
    std::unordered_map<std::type_index, size_t> bucketIndex_;
    mutable std::unordered_map<std::type_index, MatchCache> matchCache_;

    std::vector<CachedLookup> lookups_;
    SpareLists<SceneObject*> spareObjectLists_;
    SpareLists<ObjectId> spareIdLists_;

    RoutineScheduler scheduler_;
    World* previous_ = nullptr;
    inline static World* current_ = nullptr;
    inline static uint64_t structureVersion_ = 1;
};

template <class T>
void World::FindAllIn(const SceneObject& o, bool includeInactive, std::vector<T*>& out) const {
    if (!includeInactive && !o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* t = CachedCast<T>(c.get())) out.push_back(t);
    for (const auto& ch : o.children()) FindAllIn<T>(*ch, includeInactive, out);
}

template <class T> std::vector<T*> World::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& s : scenes_)
        for (const auto& r : s->rootObjects()) FindAllIn<T>(*r, includeInactive, out);
    for (const auto& r : persistent_->rootObjects()) FindAllIn<T>(*r, includeInactive, out);
    return out;
}

template <class T> T* World::FindFirst(bool includeInactive) const {
    auto all = FindAll<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <class T, class F> void World::ForEachActive(F&& f) const {
    const std::vector<int8_t>& matches =
        IndexesOf(std::type_index(typeid(T)), [](Component* c) { return CachedCast<T>(c) != nullptr; });
    for (size_t i = 0; i < matches.size(); ++i) {
        if (matches[i] <= 0) continue;
        for (Component* c : buckets_[i].items)
            if (c->owner_ && c->owner_->scene_ && c->owner_->activeInHierarchy_) f(*CachedCast<T>(c));
    }
}

template <class T> T* World::FindFirstActive() const {
    return CachedCast<T>(FindFirstActiveImpl(std::type_index(typeid(T)),
                                                [](Component* c) { return CachedCast<T>(c) != nullptr; }));
}

}  // namespace eng
