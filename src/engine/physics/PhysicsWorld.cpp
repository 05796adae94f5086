#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace eng {
namespace {

// Installed physics worlds by world; a physics world removes itself when it ends.
std::vector<std::pair<const World*, PhysicsWorld*>>& Installed() {
    static std::vector<std::pair<const World*, PhysicsWorld*>> installed;
    return installed;
}

bool AabbOverlap(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax) {
    return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z &&
           bmin.z <= amax.z;
}

// Slab test of a ray against axis-aligned bounds: a cheap reject before the exact box test.
bool RayHitsAabb(const Vec3& o, const Vec3& invDir, float maxDistance, const Vec3& min, const Vec3& max) {
    float t0 = 0.0f, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
        float a = (min[i] - o[i]) * invDir[i];
        float b = (max[i] - o[i]) * invDir[i];
        if (std::isnan(a) || std::isnan(b)) {  // parallel and on a slab face
            if (o[i] < min[i] || o[i] > max[i]) return false;
            continue;
        }
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

constexpr float kMinCellSize = 0.25f;

// The newest change stamp up an object's parent chain: Transform::worldStamp, inlined into the
// checks that run for every collider.
uint64_t WorldStampOf(const SceneObject& o) {
    uint64_t newest = 0;
    for (const SceneObject* p = &o; p; p = p->parent()) newest = std::max(newest, p->transform().stamp());
    return newest;
}

static_assert(sizeof(OrientedBox) == 15 * sizeof(float), "OrientedBox is compared byte for byte");
bool SameBox(const OrientedBox& a, const OrientedBox& b) { return std::memcmp(&a, &b, sizeof(OrientedBox)) == 0; }

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world) { Installed().emplace_back(&world, this); }

PhysicsWorld::~PhysicsWorld() {
    for (Entry& e : entries_) {
        e.collider->physics_ = nullptr;
        e.collider->entry_ = -1;
    }
    auto& v = Installed();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.second == this; }), v.end());
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
    for (const auto& [w, p] : Installed())
        if (w == &world) return p;
    return nullptr;
}

// --------------------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& c) {
    if (c.physics_) return;
    if (c.key_ == 0) c.key_ = nextKey_++;
    c.physics_ = this;
    c.entry_ = static_cast<int32_t>(entries_.size());
    Entry e{};
    e.collider = &c;
    e.owner = &c.gameObject();
    e.id = c.Id();
    e.object = c.gameObject().Id();
    e.key = c.key_;
    e.dirtyFor = nextSearch_;
    Sync(e);
    entries_.push_back(e);
    layerBits_.push_back(LayerMask::Layer(c.layer()).value);
    // Lists still up to date take the newcomer; the others are rebuilt when next used.
    for (MaskList& l : maskLists_)
        if (l.version == listVersion_ && (l.mask & layerBits_.back())) {
            l.entries.push_back(static_cast<uint32_t>(entries_.size() - 1));
            if (!l.indexed) continue;
            // Not in the sorted spans: loose until the next sort.
            l.seen.push_back(0);
            l.loose.push_back(1);
            l.looseList.push_back(static_cast<uint32_t>(l.entries.size() - 1));
            ++l.newlyLoose;
        }
    if (e.key >= movedAt_.size()) movedAt_.resize(e.key + 1, 0);
    gridDirty_ = true;
}

void PhysicsWorld::Unregister(Collider& c, bool notify) {
    if (c.physics_ != this || c.entry_ < 0) return;
    const size_t idx = static_cast<size_t>(c.entry_);
    if (idx + 1 != entries_.size()) {
        entries_[idx] = entries_.back();
        entries_[idx].collider->entry_ = static_cast<int32_t>(idx);
        layerBits_[idx] = layerBits_.back();
    }
    entries_.pop_back();
    layerBits_.pop_back();
    gridDirty_ = true;
    ++listVersion_;
    c.physics_ = nullptr;
    c.entry_ = -1;

    const uint32_t key = c.key_;
    std::vector<Contact> gone;
    auto keep = std::remove_if(contacts_.begin(), contacts_.end(), [&](const Contact& k) {
        if (!Involves(k, key)) return false;
        if (k.told) gone.push_back(k);
        return true;
    });
    contacts_.erase(keep, contacts_.end());
    if (dispatching_) {
        // Events of this step not delivered yet: an enter is dropped, an exit is sent now,
        // while the collider still exists.
        for (size_t i = cursor_ + 1; i < events_.size(); ++i) {
            Event& ev = events_[i];
            if (ev.done || !Involves(ev.pair, key)) continue;
            ev.done = true;
            if (!ev.enter) gone.push_back(ev.pair);
        }
    }
    if (!notify || gone.empty() || world_.quitting()) return;
    std::sort(gone.begin(), gone.end());
    // Its own object hears of it only when the object stays (the collider alone went away).
    const bool ownSide = !c.enabled() || c.destroyRequested();
    for (const Contact& k : gone) Deliver(Kind::Exit, k, ownSide ? 0u : key);
}

// ------------------------------------------------------------------------------ the step

void PhysicsWorld::Sync(Entry& e) {
    if (e.collider->isTrigger != e.trigger) {
        e.trigger = e.collider->isTrigger;
        e.dirtyFor = nextSearch_;
        gridDirty_ = true;
    }
    // Most colliders stand still: keep their box while nothing it depends on changed.
    const uint64_t stamp = WorldStampOf(*e.owner);
    Vec3 shapeA, shapeB;
    e.collider->LocalShape(shapeA, shapeB);
    if (stamp == e.stamp && stamp != 0 && shapeA == e.shapeA && shapeB == e.shapeB) return;
    e.stamp = stamp;
    e.shapeA = shapeA;
    e.shapeB = shapeB;
    // A transform set to the pose it had (carriers, agents standing still) leaves the box as it
    // was: only a box that really changed costs a pair search.
    const OrientedBox box = e.collider->ComputeWorldBox();
    const bool same = SameBox(box, e.box);
    if (same && e.dirtyFor != nextSearch_) return;
    if (!same) ++e.boxVersion;
    e.box = box;
    const Bounds b = e.box.Aabb();
    e.min = b.Min();
    e.max = b.Max();
    e.dirtyFor = nextSearch_;
    if (e.trigger) gridDirty_ = true;
}

void PhysicsWorld::RefreshLayers() {
    const uint64_t changes = SceneObject::layerChanges();
    if (changes == layerChanges_) return;
    layerChanges_ = changes;
    for (size_t i = 0; i < entries_.size(); ++i) layerBits_[i] = LayerMask::Layer(entries_[i].collider->layer()).value;
    ++listVersion_;
}

PhysicsWorld::MaskList& PhysicsWorld::EntriesIn(LayerMask mask) {
    constexpr size_t kMaxLists = 8;
    MaskList* list = nullptr;
    for (MaskList& l : maskLists_)
        if (l.mask == mask.value) list = &l;
    if (!list) {
        if (maskLists_.size() >= kMaxLists) maskLists_.erase(maskLists_.begin());
        list = &maskLists_.emplace_back();
        list->mask = mask.value;
    }
    if (list->version != listVersion_) {
        list->version = listVersion_;
        list->entries.clear();
        for (uint32_t i = 0; i < layerBits_.size(); ++i)
            if (layerBits_[i] & mask.value) list->entries.push_back(i);
        list->indexed = false;
    }
    return *list;
}

void PhysicsWorld::SortList(MaskList& l) {
    const size_t n = l.entries.size();
    // An entry whose box changed since the last sort is likely to move on (a driving car):
    // it stays loose, and so does every entry without finite bounds. The others are sorted.
    // A list just (re)built has no history: all go into the sorted spans.
    const bool fresh = !l.indexed || l.seen.size() != n;
    l.seen.resize(n);
    l.loose.assign(n, 0);
    l.looseList.clear();
    l.sorted.clear();
    // Sort along the ground axis over which the entries spread most.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (size_t k = 0; k < n; ++k) {
        const Entry& e = entries_[l.entries[k]];
        const bool finite = std::isfinite(e.min.x) && std::isfinite(e.min.z) && std::isfinite(e.max.x) &&
                            std::isfinite(e.max.z);
        const bool changed = !fresh && l.seen[k] != e.boxVersion;
        l.seen[k] = e.boxVersion;
        if (!finite || changed) {
            l.loose[k] = 1;
            l.looseList.push_back(static_cast<uint32_t>(k));
            continue;
        }
        for (int a = 0; a < 2; ++a) {
            const float c = (e.min[a * 2] + e.max[a * 2]) * 0.5f;
            lo[a] = std::min(lo[a], c);
            hi[a] = std::max(hi[a], c);
        }
    }
    l.axis = hi[1] - lo[1] > hi[0] - lo[0] ? 2 : 0;
    const int a = l.axis, b = 2 - l.axis;
    l.widest = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        if (l.loose[k]) continue;
        const Entry& e = entries_[l.entries[k]];
        l.sorted.push_back({e.min[a], e.max[a], e.min[b], e.max[b], static_cast<uint32_t>(k)});
        l.widest = std::max(l.widest, e.max[a] - e.min[a]);
    }
    std::sort(l.sorted.begin(), l.sorted.end(), [](const Span& x, const Span& y) { return x.lo < y.lo; });
    l.indexed = true;
    l.newlyLoose = 0;
    l.raysSinceSort = 0;
}

void PhysicsWorld::RayCandidates(MaskList& l, const Vec3& origin, const Vec3& dir, float length) {
    candidates_.clear();
    const size_t n = l.entries.size();
    if (!l.indexed) {
        if (autoSyncTransforms)
            for (uint32_t i : l.entries) Sync(entries_[i]);
        SortList(l);
    } else {
        // Entries whose box changed since the sort leave the sorted spans.
        constexpr size_t kAhead = 8;
        for (size_t k = 0; k < n; ++k) {
            Entry& e = entries_[l.entries[k]];
            if (autoSyncTransforms) {
                if (k + kAhead < n) Prefetch(entries_[l.entries[k + kAhead]]);
                Sync(e);
            }
            if (!l.loose[k] && e.boxVersion != l.seen[k]) {
                l.loose[k] = 1;
                l.looseList.push_back(static_cast<uint32_t>(k));
                ++l.newlyLoose;
            }
        }
        // Sort again when many entries started to move, and now and then so that the loose
        // ones that stopped go back into the sorted spans.
        if (l.newlyLoose > 8 + n / 8 || (++l.raysSinceSort > 256 && !l.looseList.empty())) SortList(l);
    }

    // The segment's extent on both ground axes, widened a little so that rounding in the exact
    // tests can never accept an entry left out here.
    const auto range = [&](int axis, float& r0, float& r1) {
        const float o = origin[axis], d = dir[axis];
        const float end = d == 0.0f ? o : o + d * length;
        r0 = std::min(o, end);
        r1 = std::max(o, end);
        const float pad = 1e-4f + 1e-5f * (std::abs(o) + std::abs(end));
        r0 -= pad;
        r1 += pad;
        return r0 <= r1;  // false for NaN
    };
    float a0, a1, b0, b1;
    if (!range(l.axis, a0, a1) || !range(2 - l.axis, b0, b1)) {
        for (uint32_t i : l.entries) candidates_.push_back(i);
        return;
    }
    const float from = a0 - l.widest;
    auto it = std::lower_bound(l.sorted.begin(), l.sorted.end(), from,
                               [](const Span& s, float v) { return s.lo < v; });
    for (; it != l.sorted.end() && it->lo <= a1; ++it)
        if (it->hi >= a0 && it->lo2 <= b1 && it->hi2 >= b0 && !l.loose[it->pos]) candidates_.push_back(it->pos);
    for (uint32_t k : l.looseList) candidates_.push_back(k);
    // In entry order, as a scan of the whole list would visit them.
    std::sort(candidates_.begin(), candidates_.end());
    for (uint32_t& k : candidates_) k = l.entries[k];
}

void PhysicsWorld::Prefetch(const Entry& e) {
    // What Sync reads: the collider (its flag and shape, over its first two lines) and its
    // object's transform (the change stamp at its end; the pose, when the box is recomputed).
    const char* c = reinterpret_cast<const char*>(e.collider);
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
    const char* t = reinterpret_cast<const char*>(&e.owner->transform());
    __builtin_prefetch(t);
    __builtin_prefetch(t + sizeof(Transform) - 8);
}

void PhysicsWorld::SyncTransforms() {
    // Each collider and its object lie somewhere in the heap: ask for them a few entries ahead,
    // so that the misses overlap instead of following one another.
    constexpr size_t kAhead = 8;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) Prefetch(entries_[i + kAhead]);
        Sync(entries_[i]);
    }
}

void PhysicsWorld::Consider(const Probe& q, uint32_t candidate) {
    if (q.index == candidate) return;
    const Entry& t = entries_[candidate];
    // Two triggers find each other twice; keep the find from the lower key.
    if (q.trigger && q.key > t.key) return;
    if (q.object == t.object) return;
    if (!AabbOverlap(q.min, q.max, t.min, t.max) || !q.box.Overlaps(t.box)) return;
    Contact k{};
    const bool qFirst = q.key < t.key;
    k.a = qFirst ? q.key : t.key;
    k.b = qFirst ? t.key : q.key;
    k.ida = qFirst ? q.id : t.id;
    k.idb = qFirst ? t.id : q.id;
    pairs_.push_back(k);
}

void PhysicsWorld::FindPairs() {
    pairs_.clear();
    // The trigger grid stays as it was while no trigger came, went, moved or changed its flag.
    if (gridDirty_) {
        gridDirty_ = false;
        // Cells as wide as a typical trigger, so that most triggers sit in a few cells.
        float extentSum = 0.0f;
        size_t triggers = 0;
        for (const Entry& e : entries_) {
            if (!e.trigger) continue;
            const float extent = std::max(e.max.x - e.min.x, e.max.z - e.min.z);
            if (std::isfinite(extent)) extentSum += extent;
            ++triggers;
        }
        const float mean = triggers ? extentSum / static_cast<float>(triggers) : 1.0f;
        grid_.Begin(std::max(kMinCellSize, mean));
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].trigger) grid_.Add(i, entries_[i].min, entries_[i].max);
        grid_.Finish();
    }

    // Two colliders that both kept their boxes overlap exactly as they did: their pairs carry
    // over. Every other pair has a changed collider on one side, and is found by looking up the
    // changed colliders among all triggers and, if any trigger changed, every unchanged
    // collider among the changed triggers.
    bool movedTriggers = false;
    for (const Probe& p : movedList_) {
        movedAt_[p.key] = step_;
        if (p.trigger && !movedTriggers) {
            movedTriggers = true;
            movedGrid_.Begin(grid_.cellSize());
        }
        if (p.trigger) movedGrid_.Add(p.index, p.min, p.max);
    }
    if (movedTriggers) movedGrid_.Finish();
    // The carried pairs keep the order of the contact list; the new ones are sorted and merged in.
    for (const Contact& k : contacts_)
        if (movedAt_[k.a] != step_ && movedAt_[k.b] != step_) pairs_.push_back(k);
    const auto carried = static_cast<std::ptrdiff_t>(pairs_.size());
    for (const Probe& p : movedList_) grid_.Query(p.min, p.max, [&](uint32_t t) { Consider(p, t); });
    if (movedTriggers)
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].dirtyFor != step_) {
                const Probe p = ProbeOf(i);
                movedGrid_.Query(p.min, p.max, [&](uint32_t t) { Consider(p, t); });
            }
    std::sort(pairs_.begin() + carried, pairs_.end());
    // Into a kept list (an in-place merge would take a buffer from the heap every step).
    scratch_.resize(pairs_.size());
    std::merge(pairs_.begin(), pairs_.begin() + carried, pairs_.begin() + carried, pairs_.end(), scratch_.begin());
    pairs_.swap(scratch_);
}

void PhysicsWorld::Step() {
    if (world_.quitting() || dispatching_) return;
    ++step_;
    nextSearch_ = step_;
    // As SyncTransforms, listing the entries whose box changed (here or in a query since the
    // last step).
    constexpr size_t kAhead = 8;
    const size_t n = entries_.size();
    movedList_.clear();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) Prefetch(entries_[i + kAhead]);
        Entry& e = entries_[i];
        Sync(e);
        if (e.dirtyFor == step_) movedList_.push_back(ProbeOf(static_cast<uint32_t>(i)));
    }
    FindPairs();
    // From here on (the callbacks included) changes are for the next step's search.
    nextSearch_ = step_ + 1;

    // Merge the sorted old and new pair lists: kept pairs stay entered, new ones wait for
    // their enter, missing ones exit.
    merged_.clear();
    events_.clear();
    enters_.clear();
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < pairs_.size()) {
        if (j == pairs_.size() || (i < contacts_.size() && contacts_[i] < pairs_[j])) {
            events_.push_back({contacts_[i++], false, false});
        } else if (i == contacts_.size() || pairs_[j] < contacts_[i]) {
            Contact k = pairs_[j++];
            k.told = 0;
            merged_.push_back(k);
            enters_.push_back({k, true, false});
        } else {
            merged_.push_back(contacts_[i]);
            ++i;
            ++j;
        }
    }
    contacts_.swap(merged_);
    events_.insert(events_.end(), enters_.begin(), enters_.end());
    if (events_.empty()) return;

    dispatching_ = true;
    for (cursor_ = 0; cursor_ < events_.size(); ++cursor_) {
        Event& ev = events_[cursor_];
        if (ev.done) continue;
        ev.done = true;
        const Contact pair = ev.pair;
        if (ev.enter) {
            Deliver(Kind::Enter, pair, 0);
        } else {
            Deliver(Kind::Exit, pair, 0);
        }
    }
    dispatching_ = false;
    events_.clear();
}

PhysicsWorld::Contact* PhysicsWorld::FindContact(uint32_t a, uint32_t b) {
    Contact probe{};
    probe.a = a;
    probe.b = b;
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), probe);
    return it != contacts_.end() && it->a == a && it->b == b ? &*it : nullptr;
}

bool PhysicsWorld::AreTouching(const Collider& x, const Collider& y) const {
    Contact probe{};
    probe.a = std::min(x.key_, y.key_);
    probe.b = std::max(x.key_, y.key_);
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), probe);
    return it != contacts_.end() && it->a == probe.a && it->b == probe.b && x.physics_ == this &&
           y.physics_ == this;
}

void PhysicsWorld::Deliver(Kind kind, const Contact& pair, uint32_t skipKey) {
    auto* a = static_cast<Collider*>(Object::Resolve(pair.ida));
    auto* b = static_cast<Collider*>(Object::Resolve(pair.idb));
    if (!a || !b) return;
    // The trigger's object first; of two triggers, the one enabled first.
    const bool aFirst = a->isTrigger || !b->isTrigger;
    for (int turn = 0; turn < 2; ++turn) {
        const bool sideA = (turn == 0) == aFirst;
        if ((sideA ? pair.a : pair.b) == skipKey) continue;
        const uint8_t bit = sideA ? 1 : 2;
        if (kind == Kind::Enter) {
            // A callback may have ended the overlap already; whoever has not heard the enter
            // then hears nothing, not even the exit.
            Contact* live = FindContact(pair.a, pair.b);
            if (!live) return;
            live->told |= bit;
        } else if (!(pair.told & bit)) {
            continue;
        }
        NotifyObject(kind, sideA ? pair.ida : pair.idb, sideA ? pair.idb : pair.ida);
    }
}

void PhysicsWorld::NotifyObject(Kind kind, ObjectId receiver, ObjectId other) {
    auto* r = static_cast<Collider*>(Object::Resolve(receiver));
    if (!r) return;
    const ObjectId objectId = r->gameObject().Id();
    // Callbacks may add, disable or destroy anything: look everything up again before each call.
    for (size_t i = 0;; ++i) {
        auto* object = static_cast<SceneObject*>(Object::Resolve(objectId));
        auto* o = static_cast<Collider*>(Object::Resolve(other));
        if (!object || !o || i >= object->components().size()) return;
        Component* c = object->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (kind == Kind::Enter) Component::CallHook(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*o); });
        else Component::CallHook(*c, "OnTriggerExit", [&] { c->OnTriggerExit(*o); });
    }
}

// ---------------------------------------------------------------------------------- queries

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
                           QueryTriggers triggers) {
    const float len = glm::length(ray.direction);
    if (!(len > 1e-12f) || !(maxDistance >= 0.0f)) return false;
    RefreshLayers();
    const Vec3 dir = ray.direction / len;
    const Vec3 inv = 1.0f / dir;
    bool found = false;
    float best = maxDistance;
    uint32_t bestKey = 0;
    RayCandidates(EntriesIn(mask), ray.origin, dir, maxDistance);
    for (const uint32_t i : candidates_) {
        const Entry& e = entries_[i];
        if (triggers == QueryTriggers::Ignore && e.trigger) continue;
        if (!RayHitsAabb(ray.origin, inv, best, e.min, e.max)) continue;
        float t;
        Vec3 n;
        if (!e.box.Raycast(ray.origin, dir, best, t, n)) continue;
        if (found && (t > best || (t == best && e.key > bestKey))) continue;
        found = true;
        best = t;
        bestKey = e.key;
        hit.point = ray.origin + dir * t;
        hit.normal = n;
        hit.distance = t;
        hit.colliderId = e.id;
    }
    return found;
}

void PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& out,
                              QueryTriggers triggers) {
    out.clear();
    const float len = glm::length(ray.direction);
    if (!(len > 1e-12f) || !(maxDistance >= 0.0f)) return;
    RefreshLayers();
    const Vec3 dir = ray.direction / len;
    const Vec3 inv = 1.0f / dir;
    RayCandidates(EntriesIn(mask), ray.origin, dir, maxDistance);
    for (const uint32_t i : candidates_) {
        const Entry& e = entries_[i];
        if (triggers == QueryTriggers::Ignore && e.trigger) continue;
        if (!RayHitsAabb(ray.origin, inv, maxDistance, e.min, e.max)) continue;
        float t;
        Vec3 n;
        if (!e.box.Raycast(ray.origin, dir, maxDistance, t, n)) continue;
        RaycastHit h;
        h.point = ray.origin + dir * t;
        h.normal = n;
        h.distance = t;
        h.colliderId = e.id;
        out.push_back(h);
    }
    // Equal distances keep the order in which the colliders were first enabled.
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return static_cast<Collider*>(Object::Resolve(x.colliderId))->key_ <
               static_cast<Collider*>(Object::Resolve(y.colliderId))->key_;
    });
}

}  // namespace eng
