#pragma once
// A client built in code for the behaviour steps: an animator with a base and a carry layer,
// a tray and a cup (the tray with two groups of dishes), skis models, clothes and particles.
// It has no navigation agent, so walking steps arrive at once.
#include <memory>
#include <string>
#include <vector>

#include "../economy/EconomyFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "game/simulation/AgentItems.h"
#include "game/simulation/AgentLook.h"
#include "game/simulation/ClientAgent.h"

namespace steps_test {

using namespace slopeside;

struct TestClient {
    ClientAgent* agent = nullptr;
    eng::Animator* animator = nullptr;
    AgentItems* items = nullptr;
    AgentItem* tray = nullptr;
    AgentItem* cup = nullptr;
    eng::SceneObject* dishes[2] = {nullptr, nullptr};
    ClientAgentClothes* clothes = nullptr;
    ClientAgentParticles* particles = nullptr;

    int Played(int type) const { return particles->playCount(type); }
};

// States: "Idle" loops; "Wave" (1.5 s) and "Eat" (2 s) lead back to "Idle"; "Pose" (1 s)
// plays once and holds its last frame; "Spin" (0.5 s) loops.
inline TestClient MakeClient(eng::World& world, const std::string& name = "Client") {
    TestClient c;
    auto root = std::make_unique<eng::SceneObject>(name);
    auto& model = root->CreateChild("Model");
    c.animator = &model.AddComponent<eng::Animator>();
    c.animator->layers = {{"Base", 1.0f, ""}, {"CarryLayer", 1.0f, ""}};
    auto state = [](std::string n, float length, bool loop, std::string next, std::string layer = "") {
        eng::AnimatorStateData s;
        s.name = std::move(n);
        s.length = length;
        s.loop = loop;
        s.next = std::move(next);
        s.layer = std::move(layer);
        return s;
    };
    c.animator->states = {state("Idle", 1, true, ""), state("Wave", 1.5f, false, "Idle"), state("Eat", 2, false, "Idle"),
                          state("Pose", 1, false, ""), state("Spin", 0.5f, true, ""), state("Carry", 1, true, "", "CarryLayer")};

    auto& trayObject = root->CreateChild("Tray");
    auto& parts = trayObject.AddComponent<PartialItems>();
    for (int g = 0; g < 2; ++g) {
        auto& dish = trayObject.CreateChild("Dish" + std::to_string(g));
        c.dishes[g] = &dish;
        PartialItems::PartialItem p;
        p.type = static_cast<PartialItemGroup>(g + 1);
        p.itemObject = {&dish};
        parts.partialItems.push_back(p);
    }
    c.tray = &trayObject.AddComponent<AgentItem>();
    c.tray->type = AgentItem::ItemType::RestaurantTray;
    c.tray->partialItems = &parts;
    auto& cupObject = root->CreateChild("Cup");
    c.cup = &cupObject.AddComponent<AgentItem>();
    c.cup->type = AgentItem::ItemType::Cup;
    c.items = &root->AddComponent<AgentItems>();
    c.items->items = {c.tray, c.cup};
    for (auto place : {AgentSkisItem::ItemPlaceType::InHands, AgentSkisItem::ItemPlaceType::OnLegs})
        for (auto group : {AgentSkisItem::ItemGroupType::Skis, AgentSkisItem::ItemGroupType::Snowboard}) {
            auto& s = root->CreateChild("Skis").AddComponent<AgentSkisItem>();
            s.type = place;
            s.groupType = group;
            c.items->skisItems.emplace_back(&s);
        }

    c.clothes = &root->AddComponent<ClientAgentClothes>();
    c.clothes->baseClothes = {&root->CreateChild("Jacket")};
    c.clothes->naked = {&root->CreateChild("Swimsuit")};
    c.particles = &root->AddComponent<ClientAgentParticles>();
    for (int type = 0; type <= ClientAgentParticles::Hearth2; ++type) {
        auto& ps = root->CreateChild("Particles" + std::to_string(type)).AddComponent<eng::ParticleSystem>();
        ps.playOnAwake = false;
        c.particles->particles.push_back({type, &ps});
    }
    c.agent = &root->AddComponent<ClientAgent>();
    c.agent->clientAgentParticles = c.particles;
    world.Adopt(std::move(root), nullptr);
    return c;
}

// A step that only counts its runs (and waits one frame).
class CountingStep : public BehaviourAction {
public:
    int runs = 0;
    eng::Routine GetActionEnumerator(ClientAgent&) override {
        ++runs;
        co_await eng::NextFrame();
    }
};

// Seconds until a routine on the client ends (capped).
inline double RunUntilDone(eng::World& world, ClientAgent& host, eng::RoutineHandle h, double cap = 10.0) {
    const double start = eng::Time::time();
    while (host.IsRoutineRunning(h) && eng::Time::time() - start < cap) world.Step(1.0f / 60.0f);
    return eng::Time::time() - start;
}

}  // namespace steps_test
