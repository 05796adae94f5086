#include "engine/nav/NavAgentSystem.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/Transform.h"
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
    world.AddSystem(FramePhase::AfterLateUpdate, [system, owner] { system->DeliverReports(); });
    return *system;
}

void NavAgentSystem::Add(NavAgent& agent) {
    agent.system_ = this;
    agent.systemIndex_ = static_cast<uint32_t>(agents_.size());
    agents_.push_back(&agent);
    awake_.push_back(1);
}

void NavAgentSystem::Remove(NavAgent& agent) {
    if (agent.system_ != this) return;
    const size_t i = agent.systemIndex_;
    agents_[i] = agents_.back();
    agents_[i]->systemIndex_ = static_cast<uint32_t>(i);
    agents_.pop_back();
    awake_[i] = awake_.back();
    awake_.pop_back();
    agent.system_ = nullptr;
    if (agent.reportSlot_ >= 0) reports_[static_cast<size_t>(agent.reportSlot_)].agent = nullptr;
    agent.reportSlot_ = -1;
}

namespace {
// Whether the listener must hear of this flag: a change, or a walk while it asks for reports.
bool MustReport(bool walking, bool reported, bool known, bool wanted) {
    return walking != reported || !known || (walking && wanted);
}
}  // namespace

void NavAgentSystem::QueueReport(NavAgent& a) {
    if (!a.listener_) return;
    // Off the mesh the listener is told nothing (its flag stays as it was).
    if (!a.onMesh_) return;
    const bool walking = a.Walking();
    if (!MustReport(walking, a.reported_, a.reportKnown_, a.wantsReports_)) return;
    a.reportSlot_ = static_cast<int32_t>(reports_.size());
    reports_.push_back({&a, walking, false});
}

void NavAgentSystem::Wake(const NavAgent& a) { awake_[a.systemIndex_] = 1; }

void NavAgentSystem::Settle(const NavAgent& a) {
    // An agent removed by its own visit is no longer in the list.
    if (a.system_ == this) awake_[a.systemIndex_] = a.Standing() ? 0 : 1;
}

void NavAgentSystem::Touch(NavAgent& a) {
    Wake(a);
    if (!afterStep_ || !a.listener_) return;
    if (a.reportSlot_ >= 0) {
        reports_[static_cast<size_t>(a.reportSlot_)].recompute = true;
        return;
    }
    a.reportSlot_ = static_cast<int32_t>(reports_.size());
    reports_.push_back({&a, false, true});
}

void NavAgentSystem::DeliverReports() {
    afterStep_ = false;
    // By index: a listener must not enable agents, but the list stays valid if one does.
    for (size_t k = 0; k < reports_.size(); ++k) {
        const Report r = reports_[k];
        if (!r.agent) continue;
        NavAgent& a = *r.agent;
        a.reportSlot_ = -1;
        if (!a.listener_ || !a.onMesh_) continue;
        const bool walking = r.recompute ? a.Walking() : r.walking;
        if (r.recompute && !MustReport(walking, a.reported_, a.reportKnown_, a.wantsReports_)) continue;
        const bool changed = walking != a.reported_ || !a.reportKnown_;
        if (a.listener_->OnWalkingReport(walking, changed)) {
            a.reported_ = walking;
            a.reportKnown_ = true;
        } else if (a.system_ == this) {
            Wake(a);  // declined: the report comes again at the next step
        }
    }
    reports_.clear();
}

void NavAgentSystem::PrefetchAgent(const NavAgent* a) {
    // The agent's walk state only (see NavAgent): neither the component's header nor the path.
    const uintptr_t from = reinterpret_cast<uintptr_t>(&a->speed) & ~uintptr_t{63};
    const uintptr_t to = reinterpret_cast<uintptr_t>(&a->reportSlot_ + 1);
    for (uintptr_t p = from; p < to; p += 64) __builtin_prefetch(reinterpret_cast<const void*>(p));
}

void NavAgentSystem::PrefetchWalkData(const NavAgent& a) {
    // The listener's first 64 bytes, which a change of velocity reaches (see NavWalkListener).
    if (const char* l = reinterpret_cast<const char*>(a.listener_)) {
        __builtin_prefetch(l);
        __builtin_prefetch(l + 63);
    }
    // The transform, which the walk writes (a watched root's write reads nothing else).
    const char* t = reinterpret_cast<const char*>(a.transform_);
    if (!t) return;
    __builtin_prefetch(t);
    __builtin_prefetch(t + sizeof(Transform) - 1);
}

void NavAgentSystem::Step(float dt) {
    if (!reports_.empty() || afterStep_) DeliverReports();  // a Step without the late phase after it
    // Room for a report from every agent: the list grows only when the agents' own list did.
    if (reports_.capacity() < agents_.capacity()) reports_.reserve(agents_.capacity());
    if (visit_.capacity() < agents_.capacity()) visit_.reserve(agents_.capacity());
    const NavMesh* mesh = NavMesh::Active();
    const uint64_t version = mesh ? mesh->version() : 0;
    if (mesh != mesh_ || version != meshVersion_) {
        // Every agent places itself on the new mesh.
        mesh_ = mesh;
        meshVersion_ = version;
        std::fill(awake_.begin(), awake_.end(), uint8_t{1});
    }
    // Agents lie apart in the heap: ask for the next ones while this one walks.
    constexpr size_t kAhead = 8;
    const size_t n = agents_.size();
    if (!adjust_) {
        // Nothing moves agents between the walk and the write: one pass, each agent touched once,
        // in the list's order (reports and path searches come in that order).
        visit_.clear();
        for (size_t i = 0; i < n; ++i)
            if (awake_[i]) visit_.push_back(static_cast<uint32_t>(i));
        // Agents, their transforms and their paths lie apart in the heap: the agent a few places
        // ahead is asked for first, and once it has arrived, the transform and path it points to.
        const size_t m = visit_.size();
        for (size_t k = 0; k < m; ++k) {
            if (k + 2 * kAhead < m) PrefetchAgent(agents_[visit_[k + 2 * kAhead]]);
            if (k + kAhead < m) PrefetchWalkData(*agents_[visit_[k + kAhead]]);
            NavAgent& a = *agents_[visit_[k]];
            a.Advance(mesh, dt);
            a.Commit();
            QueueReport(a);
            Settle(a);
        }
        afterStep_ = true;
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(agents_[i + kAhead]);
        agents_[i]->Advance(mesh, dt);
    }
    adjust_(agents_, dt);
    const size_t m = agents_.size();
    for (size_t i = 0; i < m; ++i) {
        if (i + kAhead < m) __builtin_prefetch(agents_[i + kAhead]);
        agents_[i]->Commit();
        QueueReport(*agents_[i]);
        Settle(*agents_[i]);
    }
    afterStep_ = true;
}

}  // namespace eng
