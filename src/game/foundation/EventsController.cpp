#include "game/foundation/EventsController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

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
    Listener listener;
    uint64_t removedAt = kLive;
};

// The slots of the live registrations by owner (an owner may hold several), open addressing
// in a table that is rebuilt in place of a spare one: registering and removing allocate
// nothing once the table has grown to the number of listeners.
class OwnerIndex {
public:
    void Insert(const void* owner, size_t slot) {
        if ((used_ + deleted_ + 1) * 2 > cells_.size()) Rebuild(std::max<size_t>(16, Fit(used_ + 1)));
        for (size_t i = Home(owner);; i = (i + 1) & (cells_.size() - 1))
            if (cells_[i].state != kUsed) {
                if (cells_[i].state == kDeleted) --deleted_;
                cells_[i] = {owner, slot, kUsed};
                ++used_;
                return;
            }
    }
    // The cell of the owner's latest slot for which `matches` holds, or none.
    template <class F> size_t FindLatest(const void* owner, F&& matches) const {
        size_t found = kNone;
        if (cells_.empty()) return found;
        for (size_t i = Home(owner); cells_[i].state != kEmpty; i = (i + 1) & (cells_.size() - 1))
            if (cells_[i].state == kUsed && cells_[i].owner == owner && matches(cells_[i].slot) &&
                (found == kNone || cells_[i].slot > cells_[found].slot))
                found = i;
        return found;
    }
    size_t SlotAt(size_t cell) const { return cells_[cell].slot; }
    void Erase(size_t cell) {
        cells_[cell].state = kDeleted;
        --used_;
        ++deleted_;
    }
    // Slots moved by compaction: `moved[old]` is each live slot's new place.
    void Remap(const std::vector<size_t>& moved) {
        for (Cell& c : cells_)
            if (c.state == kUsed) c.slot = moved[c.slot];
    }
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

private:
    enum State : unsigned char { kEmpty = 0, kUsed = 1, kDeleted = 2 };
    struct Cell {
        const void* owner = nullptr;
        size_t slot = 0;
        State state = kEmpty;
    };
    // A table size (a power of two) that holds `n` at most a quarter full.
    static size_t Fit(size_t n) {
        size_t size = 16;
        while (size < n * 4) size *= 2;
        return size;
    }
    size_t Home(const void* owner) const {
        uint64_t x = reinterpret_cast<uintptr_t>(owner);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return static_cast<size_t>(x) & (cells_.size() - 1);
    }
    void Rebuild(size_t size) {
        // Same size when only removed cells filled it: the spare keeps its capacity.
        if (size < cells_.size()) size = cells_.size();
        spare_.assign(size, Cell{});
        std::swap(cells_, spare_);
        used_ = deleted_ = 0;
        for (const Cell& c : spare_)
            if (c.state == kUsed) Insert(c.owner, c.slot);
    }
    std::vector<Cell> cells_, spare_;
    size_t used_ = 0, deleted_ = 0;
};

struct Entry {
    std::vector<Slot> slots;  // in order of registration
    OwnerIndex byOwner;       // for removal without a scan
    size_t live = 0;
    int dispatching = 0;

    // Drops the removed slots once no dispatch can still call them (and only when they are
    // many, so that removal stays cheap on average).
    void CompactIfWorthIt() {
        const size_t removed = slots.size() - live;
        if (dispatching > 0 || removed < 16 || removed < live) return;
        moved.resize(slots.size());
        size_t to = 0;
        for (size_t from = 0; from < slots.size(); ++from)
            if (slots[from].removedAt == kLive) {
                moved[from] = to;
                if (to != from) slots[to] = std::move(slots[from]);
                ++to;
            }
        slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(to), slots.end());
        byOwner.Remap(moved);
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
    e->slots.push_back(Slot{std::move(listener)});
    e->byOwner.Insert(owner, e->slots.size() - 1);
    ++e->live;
}

void EventsController::Unregister(const EventKey& key, const Listener& listener) {
    Entry* e = Find(key);
    if (!e) return;
    const size_t cell =
        e->byOwner.FindLatest(listener.owner(), [&](size_t slot) { return e->slots[slot].listener == listener; });
    if (cell == OwnerIndex::kNone) return;
    e->slots[e->byOwner.SlotAt(cell)].removedAt = ++Reg().clock;
    e->byOwner.Erase(cell);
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
        // Indexed afresh each time: a listener registering another may move the slots (the
        // call reads what it needs before the handler runs).
        const Slot& s = e->slots[i];
        if (s.removedAt > startedAt) s.listener(data);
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
