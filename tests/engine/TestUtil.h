#pragma once
// Shared pieces of the engine tests: a fresh world and clock per test, probe components that
// record their hooks, scenes built from code and temporary folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace testutil {

// Hook calls in the order they happened, as "label.Hook".
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
inline void Record(const std::string& label, const char* hook) { Calls().push_back(label + "." + hook); }

// The labels that received `hook`, in call order.
inline std::vector<std::string> CallsOf(const std::string& hook) {
    std::vector<std::string> out;
    const std::string suffix = "." + hook;
    for (const auto& c : Calls())
        if (c.size() > suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(c.substr(0, c.size() - suffix.size()));
    return out;
}

// Index of the first occurrence of `call` in Calls(), or -1.
inline int IndexOf(const std::string& call) {
    const auto& c = Calls();
    const auto it = std::find(c.begin(), c.end(), call);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
}

// Records every lifecycle hook under its label.
class Probe : public eng::Component {
public:
    Probe() = default;
    explicit Probe(std::string label) : label(std::move(label)) {}
    std::string label = "?";

    void Awake() override { Record(label, "Awake"); }
    void OnEnable() override { Record(label, "OnEnable"); }
    void Start() override { Record(label, "Start"); }
    void Update() override { Record(label, "Update"); }
    void LateUpdate() override { Record(label, "LateUpdate"); }
    void OnDisable() override { Record(label, "OnDisable"); }
    void OnDestroy() override { Record(label, "OnDestroy"); }
};

// Probes whose type runs before / after the default order.
class EarlyProbe : public Probe {
public:
    static constexpr int ExecutionOrder = -100;
    using Probe::Probe;
};
class LateProbe : public Probe {
public:
    static constexpr int ExecutionOrder = 1000;
    using Probe::Probe;
};

// One world and a reset clock per test; Calls() starts empty.
class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    EngineTest() { Calls().clear(); }
    ~EngineTest() override { Calls().clear(); }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

private:
    struct ResetClock {
        ResetClock() { eng::Time::Reset(); }
    } resetClock_;

protected:
    eng::World world;
};

// Scenes whose objects are built by code.
class CodeScenes final : public eng::SceneSource {
public:
    using Roots = std::vector<std::unique_ptr<eng::SceneObject>>;
    using Builder = std::function<void(Roots&)>;

    void Define(const std::string& name, Builder build) { builders_[name] = std::move(build); }
    bool HasScene(const std::string& name) const override { return builders_.count(name) != 0; }
    void BuildScene(const std::string& name,
                    const std::function<void(std::unique_ptr<eng::SceneObject>)>& add) const override {
        Roots roots;
        builders_.at(name)(roots);
        for (auto& r : roots) add(std::move(r));
    }

private:
    std::map<std::string, Builder> builders_;
};

inline eng::SceneObject& NewRoot(CodeScenes::Roots& roots, const std::string& name) {
    roots.push_back(std::make_unique<eng::SceneObject>(name));
    return *roots.back();
}

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "slopeside-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

    // Writes `text` to a file under the folder, creating its directories.
    std::filesystem::path Write(const std::string& rel, const std::string& text) const {
        const auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testutil
