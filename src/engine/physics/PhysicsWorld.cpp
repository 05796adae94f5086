#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeCast.h"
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

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// The same bits: +0 and -0 differ, a NaN equals itself.
bool SameBits(const Vec3& a, const Vec3& b) {
    return ((Bits(a.x) ^ Bits(b.x)) | (Bits(a.y) ^ Bits(b.y)) | (Bits(a.z) ^ Bits(b.z))) == 0;
}
bool SameBits(const Quat& a, const Quat& b) {
    return ((Bits(a.x) ^ Bits(b.x)) | (Bits(a.y) ^ Bits(b.y)) | (Bits(a.z) ^ Bits(b.z)) | (Bits(a.w) ^ Bits(b.w))) == 0;
}
bool SameBox(const OrientedBox& a, const OrientedBox& b) {
    return SameBits(a.center, b.center) && SameBits(a.axis[0], b.axis[0]) && SameBits(a.axis[1], b.axis[1]) &&
           SameBits(a.axis[2], b.axis[2]) && SameBits(a.halfExtents, b.halfExtents);
}

// Whether a component is finite: its exponent is not all ones.
uint32_t NotFinite(float f) {
    constexpr uint32_t kExponent = 0x7f800000u;
    return (Bits(f) & kExponent) == kExponent;
}
bool Finite(const Vec3& p, const Quat& r, const Vec3& s) {
    return (NotFinite(p.x) | NotFinite(p.y) | NotFinite(p.z) | NotFinite(r.x) | NotFinite(r.y) | NotFinite(r.z) |
            NotFinite(r.w) | NotFinite(s.x) | NotFinite(s.y) | NotFinite(s.z)) == 0;
}

// A transform that only shifts what lies below it: no turn, unit scale, and no -0 in its
// position. Placing a finite point p through it, t + q * (s * p), then gives exactly t + p:
// the unit scale leaves p as it is, the turn adds only zeros to it (products of its zero
// axis), and those can change p at most in the sign of a zero component, which the sum with
// t's component (not -0) decides the same either way.
bool OnlyShifts(const Transform& t) {
    const Vec3& p = t.localPosition();
    constexpr uint32_t kMinusZero = 0x80000000u;
    return SameBits(t.localRotation(), kQuatIdentity) && SameBits(t.localScale(), kVec3One) &&
           Bits(p.x) != kMinusZero && Bits(p.y) != kMinusZero && Bits(p.z) != kMinusZero;
}

// The no-turn rotation (w 1, x y z +0) times a finite r, as the quaternion product gives it:
//   w' = r.w - 0 r.x - 0 r.y - 0 r.z      x' = r.x + 0 r.w + 0 r.z - 0 r.y
//   y' = r.y + 0 r.w + 0 r.x - 0 r.z      z' = r.z + 0 r.w + 0 r.y - 0 r.x
// Each product is a zero with the sign of r's component, so a component that is not zero stays
// as it is, and a zero one comes out -0 only where every term is -0 (a zero subtracted counts
// with its sign turned), as sums of zeros round.
Quat NoTurnTimes(const Quat& r) {
    if (r.x != 0.0f && r.y != 0.0f && r.z != 0.0f && r.w != 0.0f) return r;
    const auto neg = [](float v) { return std::signbit(v); };
    const auto zero = [](bool negative) { return negative ? -0.0f : 0.0f; };
    Quat out = r;
    if (r.w == 0.0f) out.w = zero(neg(r.w) && !neg(r.x) && !neg(r.y) && !neg(r.z));
    if (r.x == 0.0f) out.x = zero(neg(r.x) && neg(r.w) && neg(r.z) && !neg(r.y));
    if (r.y == 0.0f) out.y = zero(neg(r.y) && neg(r.w) && neg(r.x) && !neg(r.z));
    if (r.z == 0.0f) out.z = zero(neg(r.z) && neg(r.w) && neg(r.y) && !neg(r.x));
    return out;
}

}  // namespace

// Which scene objects carry registered colliders, for the change handler, which is given only a
// transform: an open-addressed table from object to one of its colliders, with a flag in the
// pointer's low bit when it has more than one (its components are then searched). One table for
// the process: an object belongs to one world, and each collider knows its physics world.
class PhysicsWorld::ObjectIndex {
public:
    static constexpr uintptr_t kMany = 1, kFlags = 1;

    // Asks for the slot where a search for `o` starts.
    void Prefetch(const SceneObject* o) const {
        if (count_ != 0) __builtin_prefetch(&slots_[Home(o)]);
    }
    uintptr_t* Find(const SceneObject* o) {
        if (count_ == 0) return nullptr;
        for (size_t i = Home(o);; i = (i + 1) & mask_) {
            if (slots_[i].key == o) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }
    // The record of `o`, 0 when it is new.
    uintptr_t& Insert(const SceneObject* o) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        size_t i = Home(o);
        for (; slots_[i].key && slots_[i].key != o; i = (i + 1) & mask_) {}
        if (!slots_[i].key) {
            slots_[i] = {o, 0};
            ++count_;
        }
        return slots_[i].value;
    }
    void Erase(const SceneObject* o) {
        if (count_ == 0) return;
        size_t i = Home(o);
        for (; slots_[i].key != o; i = (i + 1) & mask_)
            if (!slots_[i].key) return;
        // Shift the following records of the run back, so that no search stops early.
        for (size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
            const size_t home = Home(slots_[j].key);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = {};
        --count_;
    }

private:
    struct Slot {
        const SceneObject* key = nullptr;
        uintptr_t value = 0;
    };
    size_t Home(const SceneObject* o) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        mask_ = slots_.size() - 1;
        shift_ = 64 - std::countr_zero(slots_.size());
        count_ = 0;
        for (const Slot& s : old)
            if (s.key) Insert(s.key) = s.value;
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 63;
    size_t count_ = 0;
};

PhysicsWorld::ObjectIndex& PhysicsWorld::Objects() {
    static ObjectIndex index;
    return index;
}

// Objects whose own transform told a change since the last sync, for whichever physics world
// syncs first (each collider found is queued in its own world). A notice only writes down the
// object: the look-up waits for the sync, where many are made at once and their misses overlap.
// An object destroyed meanwhile has lost its record, so its address finds nothing (or the
// colliders of a newer object there, which then are recomputed for nothing).
std::vector<const SceneObject*>& PhysicsWorld::ChangedObjects() {
    static std::vector<const SceneObject*> changed;
    return changed;
}

uint64_t& PhysicsWorld::ScanRound() {
    static uint64_t round = 0;
    return round;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    Installed().emplace_back(&world, this);
    Transform::SetChangeHandler(&PhysicsWorld::OnTransformChanged);
}

PhysicsWorld::~PhysicsWorld() {
    for (Entry& e : entries_) {
        e.collider->physics_ = nullptr;
        e.collider->entry_ = -1;
        e.collider->pending_ = false;
        Objects().Erase(e.owner);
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
    static_assert(sizeof(Entry) == 4 * 64, "an entry takes four cache lines: every collider holds one");
    if (c.physics_) return;
    if (c.key_ == 0) c.key_ = nextKey_++;
    c.physics_ = this;
    c.pending_ = false;
    c.entry_ = static_cast<int32_t>(entries_.size());
    Entry e{};
    e.collider = &c;
    e.owner = &c.gameObject();
    e.id = c.Id();
    e.object = c.gameObject().Id();
    e.key = c.key_;
    e.trigger = c.isTrigger();
    entries_.push_back(e);
    layerBits_.push_back(LayerMask::Layer(c.layer()).value);
    const auto index = static_cast<uint32_t>(entries_.size() - 1);

    uintptr_t& record = Objects().Insert(e.owner);
    if (record == 0) record = reinterpret_cast<uintptr_t>(&c);
    else record |= ObjectIndex::kMany;

    // Lists still up to date take the newcomer; the others are rebuilt when next used.
    for (MaskList& l : maskLists_)
        if (l.version == listVersion_ && (l.mask & layerBits_.back())) {
            l.entries.push_back(index);
            if (!l.indexed) continue;
            // Not in the sorted spans: loose until the next sort.
            l.seen.push_back(0);
            l.loose.push_back(1);
            l.looseList.push_back(static_cast<uint32_t>(l.entries.size() - 1));
            ++l.newlyLoose;
        }
    if (e.key >= movedAt_.size()) movedAt_.resize(e.key + 1, 0);
    MarkDirty(entries_[index], index);
    Sync(index);
    gridDirty_ = true;
}

void PhysicsWorld::Unregister(Collider& c, bool notify) {
    if (c.physics_ != this || c.entry_ < 0) return;
    const size_t idx = static_cast<size_t>(c.entry_);
    SceneObject* owner = entries_[idx].owner;
    if (idx + 1 != entries_.size()) {
        entries_[idx] = entries_.back();
        Entry& moved = entries_[idx];
        moved.collider->entry_ = static_cast<int32_t>(idx);
        layerBits_[idx] = layerBits_.back();
        // The queues name entries by index: the moved one is listed again under its new one.
        if (moved.collider->pending_) pending_.push_back(static_cast<uint32_t>(idx));
        if (moved.dirtyFor == nextSearch_) dirtyList_.push_back(static_cast<uint32_t>(idx));
    }
    entries_.pop_back();
    layerBits_.pop_back();
    gridDirty_ = true;
    ++listVersion_;
    c.physics_ = nullptr;
    c.entry_ = -1;
    c.pending_ = false;
    ForgetCollider(*owner, c);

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

void PhysicsWorld::ForgetCollider(SceneObject& owner, const Collider& c) {
    ObjectIndex& index = Objects();
    uintptr_t* record = index.Find(&owner);
    if (!record) return;
    if (!(*record & ObjectIndex::kMany)) {
        if ((*record & ~ObjectIndex::kFlags) == reinterpret_cast<uintptr_t>(&c)) index.Erase(&owner);
        return;
    }
    // Several: count the registered ones left.
    Collider* first = nullptr;
    bool many = false;
    for (const auto& comp : owner.components())
        if (auto* other = CachedCast<Collider>(comp.get()); other && other != &c && other->physics_) {
            if (first) many = true;
            else first = other;
        }
    if (!first) index.Erase(&owner);
    else *record = reinterpret_cast<uintptr_t>(first) | (many ? ObjectIndex::kMany : 0);
}

void PhysicsWorld::MarkCollidersOf(SceneObject& object, uintptr_t record) {
    if (!(record & ObjectIndex::kMany)) {
        Collider* c = reinterpret_cast<Collider*>(record & ~ObjectIndex::kFlags);
        c->physics_->MarkPending(*c);
        return;
    }
    for (const auto& comp : object.components())
        if (auto* c = CachedCast<Collider>(comp.get()); c && c->physics_) c->physics_->MarkPending(*c);
}

void PhysicsWorld::OnTransformChanged(Transform& t, unsigned watches) {
    SceneObject& object = t.gameObject();
    if (watches & kWatchedForItself) ChangedObjects().push_back(&object);
    if (!(watches & kWatchedForBelow)) return;
    ObjectIndex& index = Objects();
    // A transform above colliders: everything below it moved with it. Every transform between
    // a collider and this one is still watched unless it told a change since the collider's
    // last sync, which queued the collider already: the search stops where no watch is left.
    static std::vector<SceneObject*> stack;
    stack.clear();
    for (const auto& child : object.children()) stack.push_back(child.get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        const unsigned w = o->transform().changeWatches();
        if (w & kWatchedForItself)
            if (const uintptr_t* r = index.Find(o)) MarkCollidersOf(*o, *r);
        if (w & kWatchedForBelow)
            for (const auto& child : o->children()) stack.push_back(child.get());
    }
}

void PhysicsWorld::MarkPending(Collider& c) {
    if (c.pending_) return;
    c.pending_ = true;
    pending_.push_back(static_cast<uint32_t>(c.entry_));
}

void PhysicsWorld::MarkDirty(Entry& e, uint32_t index) {
    if (e.dirtyFor == nextSearch_) return;
    e.dirtyFor = nextSearch_;
    dirtyList_.push_back(index);
}

void PhysicsWorld::SyncPending() {
    // The entries lie anywhere in the list, their colliders and objects anywhere in the heap:
    // ask for them a few entries ahead, so that the misses overlap.
    constexpr size_t kAhead = 8;
    std::vector<const SceneObject*>& changed = ChangedObjects();
    // When most colliders moved (a crowd that all walks), reading every entry's own transform
    // in list order costs less than looking each notice up: an entry whose transform no longer
    // holds its watch changed since its last sync. The notices of other worlds go with it, so
    // every world scans once at its next sync.
    if (changed.size() > 64 && changed.size() > entries_.size() / 2) {
        changed.clear();
        ++ScanRound();
    }
    if (scanRound_ != ScanRound()) {
        scanRound_ = ScanRound();
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) Prefetch(entries_[i + kAhead]);
            const Entry& e = entries_[i];
            if (!(e.owner->transform().changeWatches() & kWatchedForItself)) MarkPending(*e.collider);
        }
    }
    if (!changed.empty()) {
        // In blocks: ask for every table slot of the block, then for every collider found, then
        // queue them, so that a block's misses are all under way at once.
        ObjectIndex& index = Objects();
        constexpr size_t kBlock = 32;
        uintptr_t found[kBlock];
        for (size_t from = 0; from < changed.size(); from += kBlock) {
            const size_t count = std::min(kBlock, changed.size() - from);
            for (size_t k = 0; k < count; ++k) index.Prefetch(changed[from + k]);
            for (size_t k = 0; k < count; ++k) {
                const uintptr_t* r = index.Find(changed[from + k]);
                found[k] = r ? *r : 0;
                if (r) __builtin_prefetch(reinterpret_cast<const char*>(*r & ~ObjectIndex::kFlags) + 64);
            }
            for (size_t k = 0; k < count; ++k)
                if (found[k]) MarkCollidersOf(*const_cast<SceneObject*>(changed[from + k]), found[k]);
        }
        changed.clear();
    }
    const size_t n = entries_.size();
    for (size_t k = 0; k < pending_.size(); ++k) {
        if (k + 3 * kAhead < pending_.size() && pending_[k + 3 * kAhead] < n)
            __builtin_prefetch(&entries_[pending_[k + 3 * kAhead]]);
        if (k + kAhead < pending_.size() && pending_[k + kAhead] < n) Prefetch(entries_[pending_[k + kAhead]]);
        const uint32_t i = pending_[k];
        if (i >= n || !entries_[i].collider->pending_) continue;  // gone, moved or listed twice
        entries_[i].collider->pending_ = false;
        Sync(i);
    }
    pending_.clear();
}

void PhysicsWorld::Sync(uint32_t index) {
    Entry& e = entries_[index];
    if (e.collider->isTrigger() != e.trigger) {
        e.trigger = e.collider->isTrigger();
        MarkDirty(e, index);
        gridDirty_ = true;
    }
    // Watch every transform the box depends on, before reading them: the next change of any
    // of them queues the collider again (the parents' watch says "look below").
    Transform& own = e.owner->transform();
    own.WatchChanges(kWatchedForItself);
    uint64_t above = 0;  // the newest stamp among the parents
    for (SceneObject* p = e.owner->parent(); p; p = p->parent()) {
        Transform& t = p->transform();
        above = std::max(above, t.stamp());
        t.WatchChanges(kWatchedForBelow);
    }
    const uint64_t stamp = std::max(own.stamp(), above);
    Vec3 shapeA, shapeB;
    e.collider->LocalShape(shapeA, shapeB);
    if (stamp == e.stamp && stamp != 0 && shapeA == e.shapeA && shapeB == e.shapeB) return;
    if (!SameBits(shapeA, e.shapeA) || !SameBits(shapeB, e.shapeB)) e.worked = false;
    e.stamp = stamp;
    e.shapeA = shapeA;
    e.shapeB = shapeB;
    OrientedBox box;
    Vec3 boundsSize;
    if (!e.collider->boxShape_ || !BoxOf(e, above, box, boundsSize)) {
        e.worked = false;
        box = e.collider->ComputeWorldBox();
        boundsSize = box.Aabb().size;
    }
    // A transform set to the pose it had (carriers, agents standing still) leaves the box as it
    // was: only a box that really changed costs a pair search.
    const bool same = SameBox(box, e.box);
    if (same && e.dirtyFor != nextSearch_) return;
    if (!same) {
        ++e.boxVersion;
        // The ray lists holding it learn that it may have left its sorted place.
        const uint32_t bit = layerBits_[index];
        for (MaskList& l : maskLists_) {
            if (!l.indexed || l.rescan || l.version != listVersion_ || !(l.mask & bit)) continue;
            if (l.changed.size() > 16 + l.entries.size() / 4) {
                l.rescan = true;
                l.changed.clear();
            } else {
                l.changed.push_back(index);
            }
        }
    }
    e.box = box;
    const Bounds b{box.center, boundsSize};
    e.min = b.Min();
    e.max = b.Max();
    MarkDirty(e, index);
    if (e.trigger) gridDirty_ = true;
}

bool PhysicsWorld::BoxOf(Entry& e, uint64_t above, OrientedBox& box, Vec3& boundsSize) {
    // The steps of BoxCollider::ComputeWorldBox, in its order and with its operations wherever
    // a step is done at all.
    const Transform& own = e.owner->transform();
    const Quat& q = own.localRotation();
    const Vec3& scale = own.localScale();
    const SceneObject* const parent = e.owner->parent();
    const bool ownSame = e.worked && SameBits(q, e.ownRotation) && SameBits(scale, e.ownScale);
    if (!ownSame) {
        e.ownRotation = q;
        e.ownScale = scale;
        e.turned = q * (scale * e.shapeA);
    }
    Vec3 p = own.localPosition() + e.turned;
    // No parent changed since the last box (every change takes a newer stamp, a new parent of
    // a parent is a change of that parent, and a new parent of this object is seen here) and
    // the own turn and scale are the same: the chain's rotation and scale are the same products
    // of the same values, so only the centre goes through the chain (a carrier on a standing lift).
    if (ownSame && above == e.aboveStamp && parent == e.aboveParent) {
        for (const SceneObject* o = parent; o; o = o->parent()) {
            const Transform& t = o->transform();
            if (OnlyShifts(t)) p = t.localPosition() + p;
            else p = t.localPosition() + t.localRotation() * (t.localScale() * p);
        }
        // The kept rotation and size are finite (see below).
        if (!Finite(p, kQuatIdentity, kVec3One)) return false;
        box = e.box;
        box.center = p;
        boundsSize = e.reach;
        return true;
    }
    Quat r = q;
    Vec3 s = scale;
    for (const SceneObject* o = parent; o; o = o->parent()) {
        const Transform& t = o->transform();
        if (OnlyShifts(t)) {
            p = t.localPosition() + p;
            r = NoTurnTimes(r);
        } else {
            p = t.localPosition() + t.localRotation() * (t.localScale() * p);
            r = t.localRotation() * r;
            s = t.localScale() * s;
        }
    }
    const Vec3 sized = e.shapeB * s;
    // A value that is not finite may have come out otherwise through the steps left out
    // (zero times infinity); sums and products never make one finite again.
    if (!Finite(p, r, sized)) return false;
    e.aboveStamp = above;
    e.aboveParent = parent;
    // The axes come from the rotation alone and the half extents from the size alone, as
    // FromPose works them out; the bounds' size from those two.
    if (e.worked && SameBits(r, e.rotation) && SameBits(glm::abs(sized) * 0.5f, e.box.halfExtents)) {
        box = e.box;
        box.center = p;
        boundsSize = e.reach;
        return true;
    }
    box = OrientedBox::FromPose(p, r, sized);
    boundsSize = box.Aabb().size;
    e.rotation = r;
    e.reach = boundsSize;
    e.worked = true;
    return true;
}

const OrientedBox* PhysicsWorld::LastBox(const Collider& c) const {
    if (c.physics_ != this || c.entry_ < 0) return nullptr;
    return &entries_[static_cast<size_t>(c.entry_)].box;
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
    // Room for every entry in either list, as the entries' own list has: how many are loose
    // swings as cars start and stop, and either list would otherwise grow whenever its share
    // reached a new high.
    if (l.sorted.capacity() < l.entries.capacity()) l.sorted.reserve(l.entries.capacity());
    if (l.looseList.capacity() < l.entries.capacity()) l.looseList.reserve(l.entries.capacity());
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
    l.changed.clear();
    l.rescan = false;
}

void PhysicsWorld::CatchUp(MaskList& l) {
    // Entries whose box changed since the sort leave the sorted spans.
    const auto loosen = [&](size_t k) {
        if (l.loose[k] || entries_[l.entries[k]].boxVersion == l.seen[k]) return;
        l.loose[k] = 1;
        l.looseList.push_back(static_cast<uint32_t>(k));
        ++l.newlyLoose;
    };
    if (l.rescan) {
        for (size_t k = 0; k < l.entries.size(); ++k) loosen(k);
    } else {
        // `entries` is in entry order (built so, newcomers appended), so positions are found by search.
        for (const uint32_t i : l.changed) {
            const auto it = std::lower_bound(l.entries.begin(), l.entries.end(), i);
            if (it != l.entries.end() && *it == i) loosen(static_cast<size_t>(it - l.entries.begin()));
        }
    }
    l.changed.clear();
    l.rescan = false;
}

void PhysicsWorld::RayCandidates(MaskList& l, const Vec3& origin, const Vec3& dir, float length) {
    candidates_.clear();
    const size_t n = l.entries.size();
    if (autoSyncTransforms) SyncPending();
    if (!l.indexed) {
        SortList(l);
    } else {
        CatchUp(l);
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

void PhysicsWorld::SyncTransforms() { SyncPending(); }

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
    // As SyncTransforms, then the entries whose box changed (here or in a query since the last
    // step), each once.
    SyncPending();
    const size_t n = entries_.size();
    movedList_.clear();
    for (size_t k = 0; k < dirtyList_.size(); ++k) {
        if (k + 8 < dirtyList_.size() && dirtyList_[k + 8] < n) {
            const char* ahead = reinterpret_cast<const char*>(&entries_[dirtyList_[k + 8]]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
        }
        const uint32_t i = dirtyList_[k];
        if (i >= n) continue;
        Entry& e = entries_[i];
        if (e.dirtyFor != step_ || e.listedFor == step_) continue;
        e.listedFor = step_;
        movedList_.push_back(ProbeOf(i));
    }
    dirtyList_.clear();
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
    const bool aFirst = a->isTrigger() || !b->isTrigger();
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
