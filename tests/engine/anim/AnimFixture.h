#pragma once
// A fresh world per test, and components read from JSON the way content files give them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/content/JsonReader.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace testing_support {

class AnimFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        eng::Time::Reset();
        eng::RegisterAnimTypes(registry);
        world = std::make_unique<eng::World>();
    }
    void TearDown() override {
        world.reset();
        eng::Time::Reset();
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world->Step(dt);
    }
    // Adds a registered component to a detached object and reads its fields from `json`.
    template <class T>
    T& Read(eng::SceneObject& detached, const std::string& type, const std::string& json) {
        const auto* ct = registry.FindComponent(type);
        if (!ct) throw std::runtime_error("type not registered: " + type);
        eng::Component& c = ct->add(detached);
        const eng::Json j = eng::Json::parse(json);
        const std::string file = "fixture.json";
        std::vector<eng::JsonReader::Deferred> deferred;
        eng::JsonReader r(file, j, "", deferred);
        ct->read(c, r);
        r.CheckNoUnknownKeys();
        return dynamic_cast<T&>(c);
    }
    // Puts a built tree into the world; Awake and OnEnable run.
    eng::SceneObject& Adopt(std::unique_ptr<eng::SceneObject> tree) { return world->Adopt(std::move(tree), nullptr); }

    eng::TypeRegistry registry;
    std::unique_ptr<eng::World> world;
};

}  // namespace testing_support
