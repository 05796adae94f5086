/*
 * Runs a world: owns its scenes and object trees, calls component hooks in a set order, and finds
 * components by type. Trees enter through Attach, which links them without running hooks, then
 * ActivateAttached, which leads to Awake and OnEnable. Enabling a component puts it in the
 * per-hook lists and the Start queue. Step drives a frame: scene requests, fixed steps, Update,
 * routines, LateUpdate, queued destruction, rendering. Hooks can destroy objects, so loops that
 * call them often keep ids and resolve them again. A component's bucket and slot lead to its
 * places in the hook lists.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
constexpr int kLists = 3;
// Indexed by the enum below, as lists_ is: kListMask[kFixed] is kCallFixedUpdate. The masks and
// the enum must keep the same order, or components land in the list of another hook.
constexpr uint8_t kListMask[kLists] = {kCallUpdate, kCallFixedUpdate, kCallLateUpdate};
enum { kUpdate = 0, kFixed = 1, kLate = 2 };
}  // namespace

// The new world becomes current at once and remembers the one before it, which the destructor
// brings back. The persistent scene has build index -1 and stays out of scenes_, so loading,
// unloading and GetSceneByName do not see it.
World::World() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    persistent_->loaded_ = true;
    previous_ = current_;
    current_ = this;
    ++structureVersion_;  // lookups now search another world
}

World::~World() {
    quitting_ = true;
    // Destroy everything while this world is still current, so components unregister here.
    while (!scenes_.empty()) {
        // Each DestroyImmediate detaches a root, which shrinks roots_ and ends the loop. Testing
        // for empty instead of counting also catches roots that an OnDisable or OnDestroy hook
        // adds on the way.
        Scene& s = *scenes_.back();
        while (!s.roots_.empty()) DestroyImmediate(*s.roots_.back());
        scenes_.pop_back();
    }
    while (!persistent_->roots_.empty()) DestroyImmediate(*persistent_->roots_.back());
    // Restores the earlier world only if this one is still current; if another has taken over in
    // the meantime, that one stays.
    if (current_ == this) current_ = previous_;
    ++structureVersion_;
}

World& World::Current() {
    if (!current_) throw std::logic_error("no world exists");
    return *current_;
}

// Scopes nest by each saving what was current, so they must end in the reverse order of their
// making. Inside a NoWorldScope, Current() throws.
World::Scope::Scope(World& world) : previous_(current_) { current_ = &world; }
World::Scope::~Scope() { current_ = previous_; }
World::NoWorldScope::NoWorldScope() : previous_(current_) { current_ = nullptr; }
World::NoWorldScope::~NoWorldScope() { current_ = previous_; }

// The counter is static, so the numbers 0, 1, 2 and so on are shared by all worlds and none is
// handed out twice.
size_t World::NextLookupSlot() {
    static size_t next = 0;
    return next++;
}

// ----------------------------------------------------------------------------------- scenes

Scene& World::LoadScene(const std::string& name) {
    // LoadNow reports a missing scene through the log and a finished operation, not by throwing.
    // The lookup by name afterwards turns that into an exception for callers that load at once.
    auto op = std::make_shared<AsyncOperation>();
    LoadNow(name, op);
    Scene* s = GetSceneByName(name);
    if (!s) throw std::runtime_error("scene '" + name + "' could not be loaded");
    return *s;
}

AsyncOp World::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    // Requests wait for RunPendingOps at the start of a Step, so a hook can ask for an unload
    // without its own object vanishing beneath it.
    pending_.push_back({PendingOp::Load, name, op});
    return op;
}

AsyncOp World::UnloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({PendingOp::Unload, name, op});
    return op;
}

AsyncOp World::UnloadUnusedAssets() {
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({PendingOp::ReleaseAssets, "", op});
    return op;
}

Scene* World::GetSceneByName(const std::string& name) const {
    for (const auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

bool World::SetActiveScene(Scene& scene) {
    for (const auto& s : scenes_)
        if (s.get() == &scene) {
            active_ = &scene;
            return true;
        }
    return false;
}

// The whole tree moves: calling this on a child takes its root and all siblings along. No
// activation hooks run, since the objects keep their active state and change only their scene.
void World::DontDestroyOnLoad(SceneObject& object) {
    SceneObject& root = object.root();
    if (root.scene_ == persistent_.get() || !root.scene_) return;
    auto owned = Detach(root);
    SetSceneOf(*owned, persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
}

int World::AddSceneLoadedListener(SceneCallback cb) {
    // Both kinds of listener draw from one counter, so an id is unique across the two maps, and
    // removing it from the wrong one does nothing.
    loadedListeners_[nextListenerId_] = std::move(cb);
    return nextListenerId_++;
}
void World::RemoveSceneLoadedListener(int id) { loadedListeners_.erase(id); }
int World::AddSceneUnloadedListener(SceneCallback cb) {
    unloadedListeners_[nextListenerId_] = std::move(cb);
    return nextListenerId_++;
}
void World::RemoveSceneUnloadedListener(int id) { unloadedListeners_.erase(id); }

void World::RunPendingOps() {
    if (pending_.empty()) return;
    std::vector<PendingOp> ops;
    // Taking the queue first means that a request made by a hook or listener during this loop goes
    // into the empty pending_ and waits for the next Step.
    ops.swap(pending_);
    for (auto& op : ops) {
        switch (op.kind) {
            case PendingOp::Load: LoadNow(op.name, op.op); break;
            case PendingOp::Unload: UnloadNow(op.name, op.op); break;
            case PendingOp::ReleaseAssets:
                op.op->progress = 1.0f;
                op.op->isDone = true;
                break;
        }
    }
}

void World::LoadNow(const std::string& name, const AsyncOp& op) {
    if (!source_ || !source_->HasScene(name)) {
        Log::Error("scene '{}' is not in the build and cannot be loaded", name);
        // A failed load also ends with isDone true and progress 1, so code waiting on the
        // operation does not wait for ever. Only the log tells it from a success.
        op->isDone = true;
        op->progress = 1.0f;
        return;
    }
    int buildIndex = -1;
    for (size_t i = 0; i < buildScenes_.size(); ++i)
        if (buildScenes_[i] == name) buildIndex = static_cast<int>(i);
    scenes_.push_back(std::make_unique<Scene>(name, buildIndex));
    Scene* scene = scenes_.back().get();
    std::vector<std::unique_ptr<SceneObject>> roots;
    source_->BuildScene(name, [&](std::unique_ptr<SceneObject> r) { roots.push_back(std::move(r)); });
    // All roots are attached before the first is activated, so an Awake in the first root can
    // already find objects in the last one.
    std::vector<SceneObject*> attached;
    for (auto& r : roots) attached.push_back(&Attach(std::move(r), nullptr, scene));
    for (SceneObject* r : attached) ActivateAttached(*r);
    scene->loaded_ = true;
    if (!active_) active_ = scene;
    op->progress = 1.0f;
    op->isDone = true;
    // A listener may take the scene away. This compares addresses and does not read through the
    // pointer, so it can be asked after the scene is gone.
    auto stillLoaded = [&] {
        return std::any_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
    };
    // Listeners may add or remove listeners while they run. The loop walks a copy, and the count()
    // test skips one that an earlier callback removed; one added now waits for the next load.
    auto listeners = loadedListeners_;
    for (auto& [id, cb] : listeners)
        if (loadedListeners_.count(id) && stillLoaded()) cb(*scene);
}

void World::UnloadNow(const std::string& name, const AsyncOp& op) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s->name() == name; });
    if (it == scenes_.end()) {
        Log::Error("scene '{}' is not loaded and cannot be unloaded", name);
        op->isDone = true;
        op->progress = 1.0f;
        return;
    }
    Scene* scene = it->get();
    while (!scene->roots_.empty()) DestroyImmediate(*scene->roots_.back());
    scene->loaded_ = false;
    // The listeners get a scene that has lost its objects but still exists, so they can read its
    // name. It is freed when this function returns.
    auto listeners = unloadedListeners_;
    for (auto& [id, cb] : listeners)
        if (unloadedListeners_.count(id)) cb(*scene);
    // Searched again because a callback may have added a scene, which can move the elements of
    // scenes_ and leave the first iterator dangling.
    it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    op->progress = 1.0f;
    op->isDone = true;
}

// ---------------------------------------------------------------------------------- objects

void World::SetSceneOf(SceneObject& object, Scene* scene) {
    ++structureVersion_;
    object.scene_ = scene;
    for (auto& ch : object.children_) SetSceneOf(*ch, scene);
}

SceneObject& World::CreateObject(const std::string& name, SceneObject* parent) {
    return Adopt(std::make_unique<SceneObject>(name), parent);
}

// The template root's local pose is read before attaching and then set as a world pose. The pose
// is set before activation, so Awake and OnEnable see the object where it will stand.
SceneObject& World::Instantiate(const Template& t, SceneObject* parent) {
    auto tree = t.Build();
    tree->SetName(t.name());
    const Vec3 pos = tree->transform().localPosition();
    const Quat rot = tree->transform().localRotation();
    SceneObject& obj = Attach(std::move(tree), parent);
    obj.transform().SetPositionAndRotation(pos, rot);
    ActivateAttached(obj);
    return obj;
}

SceneObject& World::Instantiate(const Template& t, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    auto tree = t.Build();
    tree->SetName(t.name());
    SceneObject& obj = Attach(std::move(tree), parent);
    obj.transform().SetPositionAndRotation(position, rotation);
    ActivateAttached(obj);
    return obj;
}

// Links a tree under a parent or as a scene root and returns it inactive hooks and all: the caller
// must go on to ActivateAttached. With a parent, the scene argument is ignored and the parent's
// scene is used. Without one, the order of choice is the given scene, the active scene, then a new
// untitled one.
SceneObject& World::Attach(std::unique_ptr<SceneObject> tree, SceneObject* parent, Scene* scene) {
    SceneObject& obj = *tree;
    if (parent) {
        tree->parent_ = parent;
        // The parent is set before Touch, so a move, turn or change handler called from it already
        // sees the new parent.
        tree->transform().Touch();
        SetSceneOf(*tree, parent->scene_);
        parent->children_.push_back(std::move(tree));
    } else {
        if (!scene) scene = active_;
        if (!scene) {
            // Objects made before any scene was loaded live in an untitled scene.
            scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
            scenes_.back()->loaded_ = true;
            active_ = scenes_.back().get();
            scene = active_;
        }
        tree->parent_ = nullptr;
        tree->transform().Touch();
        SetSceneOf(*tree, scene);
        scene->roots_.push_back(std::move(tree));
    }
    return obj;
}

SceneObject& World::Adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent, Scene* scene) {
    SceneObject& obj = Attach(std::move(tree), parent, scene);
    ActivateAttached(obj);
    return obj;
}

void World::ActivateAttached(SceneObject& object) {
    const bool parentActive = !object.parent_ || object.parent_->activeInHierarchy_;
    auto changed = ScratchObjects();
    // SetHierarchyActive returns early when the state is unchanged, so the stored state is set to
    // the opposite of the coming one. With an active parent and activeSelf_ true, false is stored
    // here, the recompute gives true, and the walk goes on into the children.
    object.activeInHierarchy_ = !(parentActive && object.activeSelf_);  // force a recompute
    SetHierarchyActive(object, parentActive, *changed);
    if (object.activeInHierarchy_) OnObjectActivated(object);
}

void World::ActivateAttachedInternal(SceneObject& object, bool parentActive, std::vector<SceneObject*>& changed) {
    const bool was = object.activeInHierarchy_;
    SetHierarchyActive(object, parentActive, changed);
    if (changed.empty()) return;
    if (!was && object.activeInHierarchy_) OnObjectActivated(object);
    else if (was && !object.activeInHierarchy_) OnObjectDeactivated(object);
}

// Takes the object out of its parent's children or its scene's roots and hands the ownership to
// the caller; dropping the result frees the subtree. The result is null if it had neither. scene_
// keeps its old value, so a caller that keeps the tree must set it anew.
std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
    // Searched from the back: teardown removes the last objects first.
    auto take = [&](OwnedList<SceneObject>& v) -> std::unique_ptr<SceneObject> {
        auto it = std::find_if(v.rbegin(), v.rend(), [&](const auto& p) { return p.get() == &object; });
        if (it == v.rend()) return nullptr;
        auto owned = std::move(*it);
        // A reverse iterator's base() is one place further on, so next() comes first. For the
        // element at index 2, it.base() is index 3 and next(it).base() is index 2, the one to
        // erase.
        v.erase(std::next(it).base());
        return owned;
    };
    std::unique_ptr<SceneObject> owned;
    if (object.parent_) owned = take(object.parent_->children_);
    else if (object.scene_) owned = take(object.scene_->roots_);
    object.parent_ = nullptr;
    object.transform().Touch();
    return owned;
}

void World::Destroy(SceneObject& object) {
    // The flag keeps an object from being queued twice. It stays alive and keeps getting its hooks
    // until DestroyQueued runs near the end of Step.
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    destroyQueue_.push_back(object.Id());
}

void World::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    destroyComponentQueue_.push_back(component.Id());
}

namespace {
void PreOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (auto& ch : o.children()) PreOrder(*ch, out);
}
}  // namespace

void World::DestroyImmediate(SceneObject& object) {
    const ObjectId id = object.Id();
    // Borrowed lists: destroying clients all the time allocates nothing once the spares exist.
    auto comps = ScratchIds();
    {
        auto nodes = ScratchObjects();
        PreOrder(object, *nodes);
        for (SceneObject* n : *nodes)
            for (auto& c : n->components_) comps->push_back(c->Id());
    }
    // OnDisable runs for the whole subtree before the first OnDestroy, so a component can still
    // reach its neighbours while it shuts down. The ids are resolved each time because a hook may
    // itself destroy some of the others.
    for (ObjectId cid : *comps)
        if (auto* c = static_cast<Component*>(Object::Resolve(cid)); c && c->enabledCalled_) DisableComponent(*c);
    for (ObjectId cid : *comps)
        if (auto* c = static_cast<Component*>(Object::Resolve(cid)); c && c->awoken_) {
            // Cleared before the hook, so a nested destruction of the same component from inside
            // OnDestroy does not call it again. A component that was never awake gets no
            // OnDestroy.
            c->awoken_ = false;
            Component::CallHook(*c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    // A hook may have destroyed the object already; the reference passed in would then dangle,
    // which is why the id was taken at the start.
    auto* obj = static_cast<SceneObject*>(Object::Resolve(id));
    if (!obj) return;
    auto owned = Detach(*obj);
    owned.reset();
}

void World::DestroyQueued() {
    // Hooks run here may queue more destruction, so both queues are drained until they are empty
    // together. In each round, single components go before whole objects.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        // The queues swap with borrowed lists, so that each keeps a list with room.
        auto comps = ScratchIds();
        comps->swap(destroyComponentQueue_);
        for (ObjectId id : *comps) {
            auto* c = static_cast<Component*>(Object::Resolve(id));
            if (!c) continue;
            if (c->enabledCalled_) DisableComponent(*c);
            if (c->awoken_) {
                c->awoken_ = false;
                Component::CallHook(*c, "OnDestroy", [&] { c->OnDestroy(); });
            }
            // Resolved once more after the hooks, which may have removed the component themselves.
            // Erasing the owning pointer from the owner's list is what frees it.
            if ((c = static_cast<Component*>(Object::Resolve(id)))) {
                auto& v = c->owner_->components_;
                auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == c; });
                if (it != v.end()) v.erase(it);
            }
        }
        auto objs = ScratchIds();
        objs->swap(destroyQueue_);
        for (ObjectId id : *objs)
            if (auto* o = static_cast<SceneObject*>(Object::Resolve(id))) DestroyImmediate(*o);
    }
}

// -------------------------------------------------------------------------------- lifecycle

void World::SetHierarchyActive(SceneObject& object, bool parentActive, std::vector<SceneObject*>& changed) {
    const bool now = parentActive && object.activeSelf_;
    // An unchanged object ends the walk: its children depend on it and on their own activeSelf_,
    // so they cannot have changed either. A child with activeSelf_ false thus keeps its whole
    // subtree inactive when the parent wakes.
    if (now == object.activeInHierarchy_) return;
    ++structureVersion_;
    object.activeInHierarchy_ = now;
    changed.push_back(&object);
    for (auto& ch : object.children_) SetHierarchyActive(*ch, now, changed);
}

void World::OnObjectActivated(SceneObject& object) {
    // Awake and OnEnable for every object of the subtree that is now active, depth first.
    auto nodes = ScratchIds();
    {
        auto tmp = ScratchObjects();
        PreOrder(object, *tmp);
        for (SceneObject* n : *tmp)
            if (n->activeInHierarchy_) nodes->push_back(n->Id());
    }
    for (ObjectId nid : *nodes) {
        // The size is read again on every turn, so a component added by an Awake on the same
        // object is reached in this loop. Each component gets Awake and then OnEnable before the
        // next one's turn.
        for (size_t i = 0;; ++i) {
            auto* n = static_cast<SceneObject*>(Object::Resolve(nid));
            if (!n || !n->activeInHierarchy_ || i >= n->components_.size()) break;
            Component* c = n->components_[i].get();
            const ObjectId cid = c->Id();
            if (!c->awoken_) {
                c->awoken_ = true;
                Component::CallHook(*c, "Awake", [&] { c->Awake(); });
            }
            c = static_cast<Component*>(Object::Resolve(cid));
            n = static_cast<SceneObject*>(Object::Resolve(nid));
            // Awake may have destroyed the component, switched off its object or enabled it by
            // another path, so all of this is tested after the hook. A disabled component gets
            // Awake but not OnEnable.
            if (c && n && n->activeInHierarchy_ && c->enabled_ && !c->enabledCalled_) EnableComponent(*c);
        }
    }
}

void World::OnObjectDeactivated(SceneObject& object) {
    auto comps = ScratchIds();
    {
        auto tmp = ScratchObjects();
        PreOrder(object, *tmp);
        for (SceneObject* n : *tmp)
            if (!n->activeInHierarchy_)
                for (auto& c : n->components_) comps->push_back(c->Id());
    }
    for (ObjectId cid : *comps)
        if (auto* c = static_cast<Component*>(Object::Resolve(cid)); c && c->enabledCalled_) DisableComponent(*c);
}

void World::EnableComponent(Component& c) {
    c.enabledCalled_ = true;
    AddToLists(c);
    // pendingStart_ keeps it queued once, even if it is enabled, disabled and enabled again before
    // its Start. Joining the update lists already is harmless, as RunList passes over components
    // that have not started.
    if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        pendingStart_.push_back(c.Id());
    }
    Component::CallHook(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::DisableComponent(Component& c) {
    c.enabledCalled_ = false;
    RemoveFromLists(c);
    c.StopAllRoutines();
    Component::CallHook(c, "OnDisable", [&] { c.OnDisable(); });
}

// Gives null if the component has no bucket, its type keeps no hook places, or the slot holds
// another component. The hooks array is either empty or as long as items, with the same slot for
// the same component.
World::HookPlaces* World::HookPlacesOf(const Component& c) {
    if (c.bucket_ < 0 || static_cast<size_t>(c.bucket_) >= buckets_.size()) return nullptr;
    Bucket& b = buckets_[static_cast<size_t>(c.bucket_)];
    const size_t slot = static_cast<size_t>(c.bucketSlot_);
    if (slot >= b.hooks.size() || b.items[slot] != &c) return nullptr;
    return &b.hooks[slot];
}

void World::AddToLists(Component& c) {
    if (!c.callbacks_) return;
    if (c.bucket_ < 0) RegisterComponent(c);  // built before this world was current
    HookPlaces* places = HookPlacesOf(c);
    if (!places) return;
    for (int l = 0; l < kLists; ++l) {
        if (!(c.callbacks_ & kListMask[l]) || places->at[l] >= 0) continue;
        auto& v = lists_[l][c.executionOrder()];
        // The index within the list is remembered so that removal needs no search. A place of 0 or
        // more means already listed, which prevents a second entry and a double call per frame.
        places->at[l] = static_cast<int32_t>(v.size());
        v.push_back(&c);
        ++listEntries_;
    }
}

void World::RemoveFromLists(Component& c) {
    if (!c.callbacks_) return;
    HookPlaces* places = HookPlacesOf(c);
    if (!places) return;
    for (int l = 0; l < kLists; ++l) {
        if (places->at[l] < 0) continue;
        // A hole is left instead of erasing, so a RunList in progress keeps its indexes and skips
        // the null. The list is found by executionOrder() again, so that value must not change
        // while the component is listed.
        lists_[l][c.executionOrder()][static_cast<size_t>(places->at[l])] = nullptr;
        places->at[l] = -1;
        ++listHoles_;
    }
}

void World::CompactLists() {
    // The lists run past their holes in the same order either way: closing them up later
    // changes no hook's turn.
    if (listHoles_ == 0 || listHoles_ * 8 < listEntries_) return;
    listHoles_ = 0;
    listEntries_ = 0;
    for (int l = 0; l < kLists; ++l)
        for (auto& [order, v] : lists_[l]) {
            size_t w = 0;
            for (size_t r = 0; r < v.size(); ++r) {
                if (!v[r]) continue;
                if (w != r) {  // only those behind a gap move
                    HookPlacesOf(*v[r])->at[l] = static_cast<int32_t>(w);
                    v[w] = v[r];
                }
                ++w;
            }
            v.resize(w);
            listEntries_ += w;
        }
}

void World::RegisterComponent(Component& c) {
    ++structureVersion_;
    const std::type_index type(typeid(c));
    auto it = bucketIndex_.find(type);
    if (it == bucketIndex_.end()) {
        it = bucketIndex_.emplace(type, buckets_.size()).first;
        buckets_.push_back(Bucket{type, {}, {}});
    }
    Bucket& b = buckets_[it->second];
    c.bucket_ = static_cast<int16_t>(it->second);
    c.bucketSlot_ = static_cast<int32_t>(b.items.size());
    b.items.push_back(&c);
    // The hook places are made when the first component with callbacks joins the type, and from
    // then on grow with items. A type without callbacks spends no memory on them.
    if (c.callbacks_ || !b.hooks.empty()) b.hooks.resize(b.items.size());
}

void World::UnregisterComponent(Component& c) {
    ++structureVersion_;
    // Must come before bucket_ and bucketSlot_ are cleared, because the hook places are found
    // through them. Otherwise the lists would keep a pointer to a dead component.
    RemoveFromLists(c);
    // Called from ~Component, where typeid no longer names the derived type: use the stored index.
    if (c.bucket_ < 0 || static_cast<size_t>(c.bucket_) >= buckets_.size()) return;
    Bucket& b = buckets_[static_cast<size_t>(c.bucket_)];
    c.bucket_ = -1;
    // The order within a type's index does not matter (lookups that find several fall back to
    // hierarchy order): the last one takes the leaving one's place, so leaving costs O(1).
    const size_t slot = static_cast<size_t>(c.bucketSlot_);
    c.bucketSlot_ = -1;
    if (slot >= b.items.size() || b.items[slot] != &c) return;
    // With items A, B, C, D and B leaving, D moves into slot 1 and learns its new slot, giving A,
    // D, C. The hook places below move the same way, so both arrays stay in step.
    b.items[slot] = b.items.back();
    b.items[slot]->bucketSlot_ = static_cast<int32_t>(slot);
    b.items.pop_back();
    if (!b.hooks.empty()) {
        b.hooks[slot] = b.hooks.back();
        b.hooks.pop_back();
    }
}

// Sorts buckets into matching (1), not matching (-1) and not known yet (0). The test needs a live
// component, so an empty bucket stays in unknown and is tried again on the next call.
void World::Classify(MatchCache& cache) const {
    // Buckets are only ever added, and a bucket holds one type: what is known stays true.
    cache.state.resize(buckets_.size(), 0);
    for (; cache.seen < buckets_.size(); ++cache.seen) cache.unknown.push_back(static_cast<uint32_t>(cache.seen));
    for (size_t k = 0; k < cache.unknown.size();) {
        const uint32_t i = cache.unknown[k];
        const auto& items = buckets_[i].items;
        if (items.empty()) {
            ++k;
            continue;
        }
        cache.state[i] = cache.isT(items.front()) ? 1 : -1;
        if (cache.state[i] > 0) cache.matching.push_back(i);
        // The last unknown takes this place and k stays put, so it is tested next: from 3, 5, 7,
        // settling 3 leaves 7, 5 and goes on with 7.
        cache.unknown[k] = cache.unknown.back();
        cache.unknown.pop_back();
    }
}

// Entry i of the result speaks of buckets_[i]. The test function is stored on the first call for a
// type and later ones are ignored, so one type must come with one test.
const std::vector<int8_t>& World::IndexesOf(std::type_index type, bool (*isT)(Component*)) const {
    auto [it, inserted] = matchCache_.try_emplace(type, MatchCache{isT, {}, {}, {}, 0});
    Classify(it->second);
    return it->second.state;
}

Component* World::FindFirstActiveImpl(std::type_index type, bool (*isT)(Component*)) const {
    auto [it, inserted] = matchCache_.try_emplace(type, MatchCache{isT, {}, {}, {}, 0});
    MatchCache& cache = it->second;
    Classify(cache);
    Component* found = nullptr;
    int count = 0;
    // Only the buckets of Ts; their order does not matter, as several finds go by hierarchy.
    for (const uint32_t i : cache.matching) {
        const auto& items = buckets_[i].items;
        for (Component* c : items) {
            // Only the owner's activity counts: a disabled component on an active object is found
            // as well, here and in FirstIn.
            if (!c->owner_ || !c->owner_->scene_ || !c->owner_->activeInHierarchy_) continue;
            if (!found) found = c;
            ++count;
        }
    }
    // None or one needs no order, so the common single-instance lookup avoids walking the scenes.
    if (count <= 1) return found;
    return FindFirstInHierarchy(isT);  // several: the first in hierarchy order
}

namespace {
Component* FirstIn(const SceneObject& o, bool (*isT)(Component*)) {
    if (!o.activeInHierarchy()) return nullptr;
    for (const auto& c : o.components())
        if (isT(c.get())) return c.get();
    for (const auto& ch : o.children())
        if (Component* c = FirstIn(*ch, isT)) return c;
    return nullptr;
}
}  // namespace

// Scenes go in the order of scenes_ and the persistent one last. Within a tree, an object's own
// components come before its children's, and an inactive object hides its whole subtree.
Component* World::FindFirstInHierarchy(bool (*isT)(Component*)) const {
    for (const auto& s : scenes_)
        for (const auto& r : s->rootObjects())
            if (Component* c = FirstIn(*r, isT)) return c;
    for (const auto& r : persistent_->rootObjects())
        if (Component* c = FirstIn(*r, isT)) return c;
    return nullptr;
}

// ----------------------------------------------------------------------------------- frames

void World::RunStarts() {
    // A Start may enable further components; they are queued and started in a later round of the
    // same call, so they do not miss the list that runs next.
    while (!pendingStart_.empty()) {
        startBatch_.clear();
        for (ObjectId id : pendingStart_)
            if (auto* c = static_cast<Component*>(Object::Resolve(id))) startBatch_.push_back(c);
        pendingStart_.clear();
        // Creation numbers are unique, so a plain sort gives the stable order (and needs no buffer).
        std::sort(startBatch_.begin(), startBatch_.end(), [](const Component* a, const Component* b) {
            const int oa = a->executionOrder(), ob = b->executionOrder();
            return oa != ob ? oa < ob : a->seq_ < b->seq_;
        });
        auto batch = ScratchIds();
        for (Component* c : startBatch_) batch->push_back(c->Id());
        for (ObjectId id : *batch) {
            auto* c = static_cast<Component*>(Object::Resolve(id));
            if (!c || !c->pendingStart_) continue;
            c->pendingStart_ = false;
            // One disabled since it was queued is dropped without being marked as started, so
            // EnableComponent queues it again later.
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            Component::CallHook(*c, "Start", [&] { c->Start(); });
        }
    }
}

void World::RunList(int list) {
    for (auto& [order, v] : lists_[list]) {
        // The length is fixed up front, so components that hooks add to this list wait for the
        // next pass. Access goes by index because such an addition can move the vector's storage.
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + 4 < n && v[i + 4]) {
                // Overlap the next components' misses: their first 128 bytes (the header and the
                // fields a hook reads first), which span three lines unless the block is aligned.
                const char* ahead = reinterpret_cast<const char*>(v[i + 4]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
                __builtin_prefetch(ahead + 127);
            }
            Component* c = v[i];
            if (!c || !c->started_) continue;
            switch (list) {
                case kUpdate: Component::CallHook(*c, "Update", [c] { c->Update(); }); break;
                case kFixed: Component::CallHook(*c, "FixedUpdate", [c] { c->FixedUpdate(); }); break;
                default: Component::CallHook(*c, "LateUpdate", [c] { c->LateUpdate(); }); break;
            }
        }
    }
}

// The reference is to the live index: it includes inactive components, and its contents and order
// change as components come and go. A type not seen yet gives a shared empty list.
const PooledVector<Component*>& World::ComponentsOfExactType(std::type_index type) const {
    static const PooledVector<Component*> none;
    const auto it = bucketIndex_.find(type);
    return it == bucketIndex_.end() ? none : buckets_[it->second].items;
}

void World::RunSystems(FramePhase phase) {
    // By index: a system may add another while this loop runs.
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i].first == phase) systems_[i].second();
}

void World::AddSystem(FramePhase phase, std::function<void()> fn) { systems_.emplace_back(phase, std::move(fn)); }

void World::Step(float dt) {
    if (quitting_) return;
    const Scope current(*this);
    Time::State& t = Time::Mutable();
    dt = std::max(0.0f, dt);
    t.frameCount += 1;
    t.unscaledDeltaTime = dt;
    // The cap comes before the scale. With dt 0.5, a maximum of 0.1 and a time scale of 2, game
    // time moves 0.2 while unscaled time moves the full 0.5.
    t.deltaTime = std::min(dt, maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    t.frameRealtime += dt;

    RunPendingOps();

    const float frameDelta = t.deltaTime;
    // Runs as many fixed steps as fit in the elapsed time and leaves the rest for later frames.
    // From zero, with time at 0.05 and steps of 0.02, it runs at 0.02 and 0.04; 0.06 is too far.
    // The small tolerance keeps rounding from delaying a step that is just due.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-7) {
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        // Hooks that read deltaTime during a fixed step get the fixed length; the frame's own
        // value is put back after each step for Update and the rest.
        t.deltaTime = t.fixedDeltaTime;
        RunStarts();
        RunList(kFixed);
        RunSystems(FramePhase::AfterFixedStep);
        t.inFixedStep = false;
        t.deltaTime = frameDelta;
    }
    RunSystems(FramePhase::Input);
    RunStarts();
    RunList(kUpdate);
    scheduler_.Tick();
    RunSystems(FramePhase::AfterRoutines);
    RunList(kLate);
    RunSystems(FramePhase::AfterLateUpdate);
    // Destruction follows LateUpdate, so an object destroyed in Update still finishes the frame's
    // hooks but is gone before the render systems run.
    DestroyQueued();
    CompactLists();
    RunSystems(FramePhase::Render);
}

void World::RunFor(double seconds, float dt) {
    // Frame times are floats (0.02f is a little under 0.02): allow a small part of a frame.
    const double slack = std::max(1e-9, static_cast<double>(dt) * 1e-3);
    // Game time stands still at a scale of zero and the loop below would not end, so unscaled time
    // is counted instead.
    if (Time::timeScale() <= 0.0f) {
        const double end = Time::unscaledTime() + seconds;
        while (Time::unscaledTime() < end - slack && !quitting_) Step(dt);
        return;
    }
    const double end = Time::time() + seconds;
    while (Time::time() < end - slack * Time::timeScale() && !quitting_) Step(dt);
}

template <class F>
void World::ForEachActiveComponent(F&& f) {
    // Ids are gathered before the first call, since f may create or destroy objects. Components
    // that have gone or been switched off by then are passed over, and new ones are not visited.
    std::vector<ObjectId> ids;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        if (!o.activeInHierarchy_) return;
        for (auto& c : o.components_) ids.push_back(c->Id());
        for (auto& ch : o.children_) self(self, *ch);
    };
    for (auto& s : scenes_)
        for (auto& r : s->roots_) collect(collect, *r);
    for (auto& r : persistent_->roots_) collect(collect, *r);
    for (ObjectId id : ids)
        if (auto* c = static_cast<Component*>(Object::Resolve(id)); c && c->isActiveAndEnabled()) f(*c);
}

void World::Pause(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    ForEachActiveComponent([&](Component& c) { Component::CallHook(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}

void World::Quit() {
    if (quitting_) return;
    // The quit hooks run while all scenes are still whole; the teardown with OnDisable and
    // OnDestroy follows, persistent objects last. The destructor then finds nothing left to
    // destroy.
    ForEachActiveComponent([](Component& c) { Component::CallHook(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
    quitting_ = true;
    while (!scenes_.empty()) {
        Scene& s = *scenes_.back();
        while (!s.roots_.empty()) DestroyImmediate(*s.roots_.back());
        scenes_.pop_back();
    }
    active_ = nullptr;
    while (!persistent_->roots_.empty()) DestroyImmediate(*persistent_->roots_.back());
}

}  // namespace eng
