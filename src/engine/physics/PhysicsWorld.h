#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Ray.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/OrientedBox.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/TriggerGrid.h"

namespace eng {

class Collider;
class SceneObject;
class Transform;
class World;

// The colliders of one world: trigger events after every fixed step, and ray casts.
//
// Trigger events. After every fixed step every enabled collider on an active object is tested
// against every enabled trigger (a trigger against another trigger too; never two colliders of
// the same object), wherever its transform has put it: objects need no body to be moved.
// A pair that starts to overlap gets OnTriggerEnter, a pair that stops gets OnTriggerExit, on
// the enabled components of both objects: first the trigger's object (given the other
// collider), then the other object (given the trigger). Exits come before enters, pairs in
// the order the colliders were first enabled, so runs repeat exactly. A collider that leaves
// while it touches triggers (disabled, its object deactivated or destroyed) sends the exits at
// once, while it still exists: the objects it touched get OnTriggerExit, and so does its own
// object when only the collider went away (disabled or destroyed on its own). Nothing is sent
// while the world quits. Overlaps are sampled at fixed steps: an object that crosses a
// trigger within one step is not seen.
//
// The step costs what moved: every transform a collider's box depends on (its own and its
// parents') is watched for changes (Transform::WatchChanges), and so are its shape and trigger
// flag (their setters); a collider is recomputed only after such a notice, a standing one costs
// nothing. Pairs of two unchanged colliders are carried over from the last step, and only
// changed colliders and triggers are looked up in the trigger grid.
//
// Queries see each collider where its transform is at the moment of the query
// (`autoSyncTransforms`); turn that off to read the boxes of the last fixed step instead.
// A query skips the colliders outside its layer mask before it looks at them at all, and
// tests exactly only those whose bounds lie near its path (see MaskList).
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world installed on `world`, or nullptr.
    static PhysicsWorld* Find(const World& world);

    // Recomputes the boxes and dispatches trigger events (the world runs it after each fixed step).
    void Step();
    // Recomputes every collider's box from its transform.
    void SyncTransforms();
    bool autoSyncTransforms = true;

    bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit, QueryTriggers triggers);
    // Every hit along the ray, nearest first (equal distances in collider order); `out` is reused.
    void RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& out,
                    QueryTriggers triggers);

    size_t colliderCount() const { return entries_.size(); }
    // The box the collider had at the last sync (the last step, or the last query that synced),
    // or nullptr when it is not registered here.
    const OrientedBox* LastBox(const Collider& c) const;
    // Pairs that overlapped at the last dispatch and are still registered.
    size_t contactCount() const { return contacts_.size(); }
    bool AreTouching(const Collider& a, const Collider& b) const;

private:
    friend class Collider;
    class ObjectIndex;

    // What the step and the ray casts check for every entry sits in its first cache line.
    struct alignas(64) Entry {
        Collider* collider;
        SceneObject* owner;  // the collider's object (a component never changes object)
        // What the box was computed from: the newest transform stamp up the chain and the shape.
        uint64_t stamp = 0;
        Vec3 shapeA{0.0f}, shapeB{0.0f};
        // Counts the changes of the box (ray indexes compare it with what they sorted).
        uint32_t boxVersion = 0;
        uint32_t key;
        bool trigger;
        bool worked = false;  // the fields at the end describe the box (see there)
        // The step whose pair search must look at this entry again (its box or trigger flag
        // changed): pending while it equals `nextSearch_`.
        uint32_t dirtyFor = 0;
        uint32_t listedFor = 0;  // the step that took it into its changed list
        Vec3 min, max;
        ObjectId id;
        ObjectId object;
        OrientedBox box;
        // What parts of the box were worked out from (box-shaped colliders; see BoxOf), valid
        // while `worked` is set: the own transform's rotation and scale and the centre they
        // turned and scaled into `turned`; the chain's rotation, which gave the box's axes,
        // and `reach`, the size of its bounds; the newest stamp among the parents and the
        // parent when that rotation was worked out. Four cache lines in all.
        Quat ownRotation;
        Vec3 ownScale, turned;
        Quat rotation;
        Vec3 reach;
        uint64_t aboveStamp = 0;
        const SceneObject* aboveParent = nullptr;
    };
    // A pair of colliders by key, lower key first.
    struct Contact {
        uint32_t a, b;
        ObjectId ida, idb;
        uint8_t told;  // which objects have heard the enter: 1 a's, 2 b's
        bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    struct Event {
        Contact pair;
        bool enter;
        bool done;
    };
    enum class Kind { Enter, Exit };
    struct MaskList;

    void Register(Collider& c);
    void Unregister(Collider& c, bool notify);
    // The change notice of a transform some collider's box depends on.
    static void OnTransformChanged(Transform& t, unsigned watches);
    // The meanings of the two change-watch bits of a transform.
    static constexpr unsigned kWatchedForItself = 1;  // its object has colliders
    static constexpr unsigned kWatchedForBelow = 2;   // colliders lie below it
    static ObjectIndex& Objects();
    static std::vector<const SceneObject*>& ChangedObjects();
    // Counts the times the notices were dropped for a scan of every world's entries.
    static uint64_t& ScanRound();
    static void MarkCollidersOf(SceneObject& object, uintptr_t record);
    static void ForgetCollider(SceneObject& owner, const Collider& c);
    void MarkPending(Collider& c);
    // Recomputes the boxes of the colliders whose transforms or shapes changed.
    void SyncPending();
    void Sync(uint32_t index);
    // The box of a box-shaped collider, bit for bit as ComputeWorldBox gives it, with the
    // bounds' size: the own level's turn and the axes are taken over from the last box while
    // their inputs are the same, and parents that only shift (no turn, unit scale) are added.
    // False where a value is not finite (ComputeWorldBox then does it all).
    bool BoxOf(Entry& e, uint64_t above, OrientedBox& box, Vec3& boundsSize);
    void MarkDirty(Entry& e, uint32_t index);
    static void Prefetch(const Entry& e);
    void RefreshLayers();
    MaskList& EntriesIn(LayerMask mask);
    // Brings the list's broad phase up to date (syncing its entries first when queries sync)
    // and lists in `candidates_`, in entry order, every entry whose bounds the segment from
    // `origin` along `dir` over `length` may cross.
    void RayCandidates(MaskList& list, const Vec3& origin, const Vec3& dir, float length);
    void SortList(MaskList& list);
    void FindPairs();
    // An entry to look up in a trigger grid, with what the look-up needs at hand (the entries
    // themselves are long out of cache by the pair search).
    struct Probe {
        uint32_t index, key;
        Vec3 min, max;
        bool trigger;
        ObjectId id, object;
        OrientedBox box;
    };
    Probe ProbeOf(uint32_t index) const {
        const Entry& e = entries_[index];
        return {index, e.key, e.min, e.max, e.trigger, e.id, e.object, e.box};
    }
    void Consider(const Probe& query, uint32_t candidate);
    void Deliver(Kind kind, const Contact& pair, uint32_t skipKey);
    void NotifyObject(Kind kind, ObjectId receiver, ObjectId other);
    Contact* FindContact(uint32_t a, uint32_t b);
    bool Involves(const Contact& c, uint32_t key) const { return c.a == key || c.b == key; }

    World& world_;
    uint32_t nextKey_ = 1;
    std::vector<Entry> entries_;
    // Beside each entry, its object's layer as a mask bit: ray casts scan this compact list.
    std::vector<uint32_t> layerBits_;
    uint64_t layerChanges_ = ~0ull;  // SceneObject::layerChanges() when layerBits_ was read
    // The entries on the layers of a mask, kept for the last few masks cast with until the
    // collider list or a layer changes: a masked ray visits only those, and through a broad
    // phase only those whose bounds it may cross. The broad phase holds the entries' bounds
    // sorted along one ground axis, as they were when sorted; an entry whose box changed since
    // (a car driving) is "loose" and tested by every ray. Standing entries (parked cars) cost
    // a ray a binary search and a look at those beside its path.
    struct Span {
        float lo, hi;    // bounds along the sorting axis
        float lo2, hi2;  // along the other ground axis
        uint32_t pos;    // position in `entries`
    };
    struct MaskList {
        uint32_t mask = 0;
        uint64_t version = 0;
        std::vector<uint32_t> entries;
        bool indexed = false;  // `sorted` and the fields below describe `entries`
        int axis = 0;          // 0 (x) or 2 (z)
        float widest = 0.0f;   // largest hi - lo in `sorted`
        std::vector<Span> sorted;
        std::vector<uint32_t> seen;   // by position: the box version when last sorted
        std::vector<uint8_t> loose;   // by position
        std::vector<uint32_t> looseList;
        uint32_t newlyLoose = 0;      // entries turned loose since the sort
        uint32_t raysSinceSort = 0;
        // The entries of the list whose boxes changed since the last ray (by entry index; may
        // repeat). When it grows long, `rescan` says to compare every entry's box version instead.
        std::vector<uint32_t> changed;
        bool rescan = false;
    };
    // Brings the list's loose flags up to date with the boxes changed since its last ray.
    void CatchUp(MaskList& list);
    std::vector<MaskList> maskLists_;
    uint64_t listVersion_ = 1;
    std::vector<uint32_t> candidates_;
    // By collider key: the step at which its box last changed (carried pairs need both unchanged).
    std::vector<uint32_t> movedAt_;
    uint32_t step_ = 0;
    std::vector<Probe> movedList_;     // entries changed this step
    // Entry indices (with stale and repeated ones, which the flags sort out): the colliders told
    // of a change (Collider::pending_), and the entries whose box changed for the next search.
    std::vector<uint32_t> pending_;
    std::vector<uint32_t> dirtyList_;
    uint64_t scanRound_ = 0;  // ScanRound() when this world last scanned
    // The step number of the next pair search: the current one during a step's sync and pair
    // search, the next one otherwise.
    uint32_t nextSearch_ = 1;
    bool gridDirty_ = true;            // triggers added, removed, moved or flags changed
    std::vector<Contact> contacts_;  // sorted
    std::vector<Contact> pairs_;     // found this step, then sorted
    std::vector<Contact> merged_;
    std::vector<Contact> scratch_;
    std::vector<Event> events_;
    std::vector<Event> enters_;
    TriggerGrid grid_;       // every trigger
    TriggerGrid movedGrid_;  // the triggers changed this step
    bool dispatching_ = false;
    size_t cursor_ = 0;
};

}  // namespace eng
