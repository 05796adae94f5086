#include "game/foundation/EventsController.h"

#include <fmt/format.h>

#include <deque>
#include <limits>
#include <unordered_map>

namespace slopeside {
namespace {

struct KeyHash {
    size_t operator()(const EventKey& k) const {
        return std::hash<const void*>()(k.type) * 31u + std::hash<long long>()(k.value);
    }
};

constexpr uint64_t kLive = std::numeric_limits<uint64_t>::max();

// One registration. An unregistered slot stays in place, marked with the moment it was
// removed, until no dispatch of its event runs: a dispatch calls the slots that were live when
// it began, so nothing needs copying when an event is raised.
struct Slot {
    std::unique_ptr<const Listener> listener;  // stable while a dispatch calls it
    uint64_t removedAt = kLive;
};

struct Entry {
    std::vector<Slot> slots;  // in order of registration
    // The slot of each live registration by its owner, for removal without a scan.
    std::unordered_multimap<const void*, size_t> byOwner;
    size_t live = 0;
    int dispatching = 0;

    // Drops the removed slots once no dispatch can still call them (and only when they are
    // many, so that removal stays cheap on average).
    void CompactIfWorthIt() {
        const size_t removed = slots.size() - live;
        if (dispatching > 0 || removed < 16 || removed < live) return;
        // The index keeps its entries (no allocation): each live slot's place is mapped anew.
        moved.resize(slots.size());
        size_t to = 0;
        for (size_t from = 0; from < slots.size(); ++from)
            if (slots[from].removedAt == kLive) {
                moved[from] = to;
                slots[to++] = std::move(slots[from]);
            }
        slots.resize(to);
        for (auto& [owner, slot] : byOwner) slot = moved[slot];
    }
    std::vector<size_t> moved;  // scratch of CompactIfWorthIt
};

struct Registry {
    std::deque<Entry> entries;  // stable references: an event may be first registered during a dispatch
    std::unordered_map<EventKey, size_t, KeyHash> index;
    uint64_t clock = 0;  // orders removals against the start of each dispatch
};

Registry& Reg() {
    static Registry r;
    return r;
}

Entry* Find(const EventKey& key) {
    Registry& r = Reg();
    auto it = r.index.find(key);
    return it == r.index.end() ? nullptr : &r.entries[it->second];
}

}  // namespace

std::string EventUtils::GetEnumStringId(const EventKey& key) { return fmt::format("{}_{}", key.typeName, key.value); }

void EventsController::Register(const EventKey& key, Listener listener) {
    Entry* e = Find(key);
    if (!e) {
        Registry& r = Reg();
        r.index.emplace(key, r.entries.size());
        e = &r.entries.emplace_back();
    }
    const void* owner = listener.owner();
    e->slots.push_back(Slot{std::make_unique<const Listener>(std::move(listener))});
    e->byOwner.emplace(owner, e->slots.size() - 1);
    ++e->live;
}

void EventsController::Unregister(const EventKey& key, const Listener& listener) {
    Entry* e = Find(key);
    if (!e) return;
    auto [first, last] = e->byOwner.equal_range(listener.owner());
    auto latest = last;
    for (auto it = first; it != last; ++it)
        if (*e->slots[it->second].listener == listener && (latest == last || it->second > latest->second)) latest = it;
    if (latest == last) return;
    e->slots[latest->second].removedAt = ++Reg().clock;
    e->byOwner.erase(latest);
    --e->live;
    e->CompactIfWorthIt();
}

void EventsController::Trigger(const EventKey& key, const Payload& data) {
    Entry* e = Find(key);
    if (!e || e->live == 0) return;
    const uint64_t startedAt = ++Reg().clock;
    const size_t end = e->slots.size();  // later registrations are not called
    struct DispatchGuard {
        Entry& e;
        ~DispatchGuard() {
            --e.dispatching;
            e.CompactIfWorthIt();
        }
    };
    ++e->dispatching;
    DispatchGuard guard{*e};
    for (size_t i = 0; i < end; ++i) {
        // Indexed afresh each time: a listener registering another may move the slots.
        const Slot& s = e->slots[i];
        if (s.removedAt > startedAt) (*s.listener)(data);
    }
}

size_t EventsController::ListenerCount(const EventKey& key) {
    const Entry* e = Find(key);
    return e ? e->live : 0;
}

void EventsController::ClearForTesting() {
    Registry& r = Reg();
    r.entries.clear();
    r.index.clear();
}

}  // namespace slopeside
