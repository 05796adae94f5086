#pragma once
// A small economy built in code: curves and definitions owned by the fixture, level objects
// from code templates, sections in a live world, and the controllers the Parts read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/anim/Renderer.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/SectionData.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"
#include "game/foundation/GameController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ProgressableObjective.h"

namespace economy_test {

using namespace slopeside;

// A level object named `name` with `stands` service points, each with a model and a queue
// locator one unit in front of it.
inline std::unique_ptr<eng::Template> LevelObject(const std::string& name, int stands, eng::Vec3 at = {}) {
    return std::make_unique<eng::FunctionTemplate>(name, [stands, at](eng::SceneObject& root) {
        root.transform().SetLocalPosition(at);
        root.AddComponent<eng::Renderer>();
        for (int i = 0; i < stands; ++i) {
            auto& stand = root.CreateChild("Stand_" + std::to_string(i));
            stand.transform().SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 0.0f});
            stand.AddComponent<eng::Renderer>();
            auto& locator = stand.CreateChild("QueueLocator");
            locator.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
            stand.AddComponent<ProgressableObjective>().queueLocator = &locator;
        }
    });
}

// Owns every asset and template of a test's economy.
class Catalogue {
public:
    template <class T> T& Add() {
        auto a = std::make_unique<T>();
        T& ref = *a;
        assets_.push_back(std::move(a));
        return ref;
    }
    const eng::Template* Template(const std::string& name, int stands, eng::Vec3 at = {}) {
        templates_.push_back(LevelObject(name, stands, at));
        return templates_.back().get();
    }
    const eng::Template* Adopt(std::unique_ptr<eng::Template> t) {
        templates_.push_back(std::move(t));
        return templates_.back().get();
    }

    // A profit curve with the given milestones (level, multiplier), each with its own level
    // object of `stands` service points named "<prefix>_Lv<level>".
    UpgradeProfitData& Profit(double base, double bonus, double cost, double multiplier,
                              std::vector<std::pair<int, int>> milestones, const std::string& prefix = "Object",
                              int stands = 3) {
        auto& c = Add<UpgradeProfitData>();
        c.baseProfit = base;
        c.profitUpgradeBonus = bonus;
        c.baseProfitUpgradeCost = cost;
        c.profitUpgradeCostMultiplier = multiplier;
        for (auto [level, mult] : milestones) {
            BonusData b;
            b.level = level;
            b.profitsMultiplier = mult;
            b.sceneTemplates = {Template(prefix + "_Lv" + std::to_string(level), stands)};
            c.bonusDatas.push_back(b);
        }
        return c;
    }
    UpgradeProcessingData& Processing(float time, double cost = 100.0, int maxLevel = 100) {
        auto& c = Add<UpgradeProcessingData>();
        c.baseProcessingTime = time;
        c.baseProcessingUpgradeCost = cost;
        c.maxProcessingLevel = maxLevel;
        return c;
    }
    UpgradeStandsData& Stands(int maxStands, std::vector<double> prices = {100, 200, 300, 400}) {
        auto& c = Add<UpgradeStandsData>();
        c.maxStands = maxStands;
        c.standsPrices = std::move(prices);
        return c;
    }
    SectionData& Section(SectionType type, std::vector<const BaseUpgradeData*> curves, bool boughtOnStart = false,
                         double buyPrice = 0.0) {
        auto& d = Add<SectionData>();
        d.type = type;
        d.Guid = std::string("guid-") + SectionTypeName(type) + "-" + std::to_string(assets_.size());
        d.isBoughtOnStart = boughtOnStart;
        d.buyPrice = buyPrice;
        d.upgradeDatas = std::move(curves);
        return d;
    }
    // A universal section definition: profit base/bonus, one milestone per pair, processing
    // time, stands.
    SectionData& Universal(SectionType type, double base, float time, int maxStands = 3, bool boughtOnStart = false,
                           std::vector<std::pair<int, int>> milestones = {{1, 1}, {10, 2}}) {
        auto& profit = Profit(base, base * 0.5, 100.0, 1.1, milestones, SectionTypeName(type));
        return Section(type, {&profit, &Processing(time), &Stands(maxStands)}, boughtOnStart, 50.0);
    }

private:
    std::vector<std::unique_ptr<eng::DataAsset>> assets_;
    std::vector<std::unique_ptr<eng::Template>> templates_;
};

// Records the sections controller's events with the section kind where there is one.
class SectionEvents {
public:
    SectionEvents() {
        Listen(SectionsControllerEvent::CurrentSelectedSectionChanged, "Selected");
        Listen(SectionsControllerEvent::SectionBought, "Bought");
        Listen(SectionsControllerEvent::SectionUpgraded, "Upgraded");
        Listen(SectionsControllerEvent::SectionStandsUpgraded, "Stands");
        Listen(SectionsControllerEvent::SectionProfitUpgraded, "Profit");
        Listen(SectionsControllerEvent::SectionProcessingUpgraded, "Processing");
        Listen(SectionsControllerEvent::SectionLiftSpeedLevelUpgraded, "LiftSpeed");
        Listen(SectionsControllerEvent::SectionLiftSlotsLevelUpgraded, "LiftSlots");
        Listen(SectionsControllerEvent::SectionsLoaded, "Loaded");
        Listen(SectionsControllerEvent::ToiToiQueueLevelUpgraded, "Queue");
    }
    std::vector<std::string> names;
    void Clear() { names.clear(); }

private:
    void Listen(SectionsControllerEvent e, const std::string& name) {
        EventsController::RegisterListener(e, Listener(&tag_, [this, name](const Payload& p) {
            std::string n = name;
            if (const auto* s = p.TryGet<SectionBase*>()) n += std::string(":") + SectionTypeName((*s)->Type());
            names.push_back(n);
        }));
    }
    int tag_ = 0;
};

// A live world with the wallet, the global settings and the sections controller.
class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::Reset();
        EventsController::ClearForTesting();
        auto& controllers = world.CreateObject("Controllers");
        wallet = &controllers.AddComponent<GameController>();
        controllers.AddComponent<GlobalSettingsController>().data = &settings;
        sections = &controllers.AddComponent<SectionsController>();
    }
    void TearDown() override { EventsController::ClearForTesting(); }

    // A section object with a component of type T for the definition.
    template <class T> T& AddSection(const SectionData& data, const std::string& name = "") {
        auto& o = world.CreateObject(name.empty() ? SectionTypeName(data.type) : name);
        T& s = o.AddComponent<T>();
        s.data = &data;
        return s;
    }
    // The level has loaded: the controller finds, restores and creates its sections.
    void Load() { EventsController::TriggerEvent(SceneEvent::EverythingLoaded); }

    ClientAgent& Client(const std::string& name = "Client") { return world.CreateObject(name).AddComponent<ClientAgent>(); }

    eng::World world;
    Catalogue cat;
    GlobalSettingsData settings;
    GameController* wallet = nullptr;
    SectionsController* sections = nullptr;
};

}  // namespace economy_test
