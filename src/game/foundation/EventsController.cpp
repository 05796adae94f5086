#include "game/foundation/EventsController.h"

#include <fmt/format.h>

#include <deque>
#include <unordered_map>

namespace slopeside {
namespace {

struct KeyHash {
    size_t operator()(const EventKey& k) const {
        return std::hash<const void*>()(k.type) * 31u + std::hash<long long>()(k.value);
    }
};

struct Registry {
    std::vector<EventsController::DataEvent> entries;
    std::unordered_map<EventKey, size_t, KeyHash> index;
    // One reusable snapshot buffer per nesting depth, so a raise allocates nothing in steady state.
    std::deque<std::vector<std::shared_ptr<const Listener>>> snapshots;  // stable references
    size_t depth = 0;
};

Registry& Reg() {
    static Registry r;
    return r;
}

EventsController::DataEvent* Find(const EventKey& key) {
    Registry& r = Reg();
    auto it = r.index.find(key);
    return it == r.index.end() ? nullptr : &r.entries[it->second];
}

}  // namespace

std::string EventUtils::GetEnumStringId(const EventKey& key) { return fmt::format("{}_{}", key.typeName, key.value); }

void EventsController::Register(const EventKey& key, Listener listener) {
    auto l = std::make_shared<const Listener>(std::move(listener));
    if (DataEvent* e = Find(key)) {
        e->events.push_back(std::move(l));
        return;
    }
    Registry& r = Reg();
    r.index.emplace(key, r.entries.size());
    r.entries.push_back(DataEvent{EventUtils::GetEnumStringId(key), key, {std::move(l)}});
}

void EventsController::Unregister(const EventKey& key, const Listener& listener) {
    DataEvent* e = Find(key);
    if (!e) return;
    for (auto it = e->events.rbegin(); it != e->events.rend(); ++it)
        if (**it == listener) {
            e->events.erase(std::next(it).base());
            return;
        }
}

void EventsController::Trigger(const EventKey& key, const Payload& data) {
    DataEvent* e = Find(key);
    if (!e || e->events.empty()) return;
    Registry& r = Reg();
    if (r.snapshots.size() <= r.depth) r.snapshots.resize(r.depth + 1);
    auto& snapshot = r.snapshots[r.depth];
    snapshot.assign(e->events.begin(), e->events.end());
    struct DepthGuard {
        Registry& r;
        std::vector<std::shared_ptr<const Listener>>& snap;
        ~DepthGuard() {
            snap.clear();
            --r.depth;
        }
    };
    ++r.depth;
    DepthGuard guard{r, snapshot};
    // Nested raises use deeper buffers; this buffer stays untouched until the loop ends.
    for (const auto& listener : snapshot) (*listener)(data);
}

const std::vector<EventsController::DataEvent>& EventsController::dataEvents() { return Reg().entries; }

size_t EventsController::ListenerCount(const EventKey& key) {
    DataEvent* e = Find(key);
    return e ? e->events.size() : 0;
}

void EventsController::ClearForTesting() {
    Registry& r = Reg();
    r.entries.clear();
    r.index.clear();
}

}  // namespace slopeside
