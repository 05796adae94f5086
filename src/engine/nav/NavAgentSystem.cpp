#include "engine/nav/NavAgentSystem.h"

#include <algorithm>
#include <memory>

#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

struct Entry {
    const World* world;
    std::unique_ptr<NavAgentSystem> system;
};
std::vector<Entry> g_systems;

// Held by the frame function the world keeps: when the world (and with it that function) is
// destroyed, the world's system goes too.
struct Owner {
    explicit Owner(const World* w) : world(w) {}
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    const World* world;
    ~Owner() {
        std::erase_if(g_systems, [this](const Entry& e) { return e.world == world; });
    }
};

}  // namespace

NavAgentSystem* NavAgentSystem::Find(const World& world) {
    for (Entry& e : g_systems)
        if (e.world == &world) return e.system.get();
    return nullptr;
}

NavAgentSystem& NavAgentSystem::For(World& world) {
    if (NavAgentSystem* s = Find(world)) return *s;
    g_systems.push_back({&world, std::make_unique<NavAgentSystem>()});
    NavAgentSystem* system = g_systems.back().system.get();
    auto owner = std::make_shared<Owner>(&world);
    world.AddSystem(FramePhase::AfterRoutines, [system, owner] { system->Step(Time::deltaTime()); });
    return *system;
}

void NavAgentSystem::Add(NavAgent& agent) {
    agent.system_ = this;
    agent.systemIndex_ = agents_.size();
    agents_.push_back(&agent);
}

void NavAgentSystem::Remove(NavAgent& agent) {
    if (agent.system_ != this) return;
    const size_t i = agent.systemIndex_;
    agents_[i] = agents_.back();
    agents_[i]->systemIndex_ = i;
    agents_.pop_back();
    agent.system_ = nullptr;
}

void NavAgentSystem::Step(float dt) {
    const NavMesh* mesh = NavMesh::Active();
    // Agents lie apart in the heap: ask for the next ones while this one walks.
    constexpr size_t kAhead = 4;
    const size_t n = agents_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(agents_[i + kAhead]);
        agents_[i]->Advance(mesh, dt);
    }
    if (adjust_) adjust_(agents_, dt);
    const size_t m = agents_.size();
    for (size_t i = 0; i < m; ++i) {
        if (i + kAhead < m) __builtin_prefetch(agents_[i + kAhead]);
        agents_[i]->Commit();
    }
}

}  // namespace eng
