// An hour of the shipped first resort with everything bought and nobody spending, run by the
// command: every kind of visit happens, arrivals keep the parking's rate, nobody
// stays for ever, and every coin earned is a paid service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "TestSupport.h"
#include "engine/content/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/simulation/BehaviourAction.h"

namespace {

// Every kind of behaviour step that the shipped templates and scenes author.
std::set<std::string> AuthoredStepKinds() {
    static const bool registered = [] {
        slopeside::RegisterGameTypes();
        return true;
    }();
    (void)registered;
    std::set<std::string> types;
    const auto collect = [&types](const nlohmann::json& j, const auto& self) -> void {
        if (j.is_object()) {
            if (auto c = j.find("components"); c != j.end() && c->is_array())
                for (const auto& comp : *c)
                    if (comp.contains("type") && comp["type"].is_string()) types.insert(comp["type"].get<std::string>());
            for (const auto& [k, v] : j.items()) self(v, self);
        } else if (j.is_array()) {
            for (const auto& v : j) self(v, self);
        }
    };
    const auto content = testing_support::SourceDir() / "content";
    for (const char* folder : {"templates", "scenes"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(content / folder))
            if (e.path().extension() == ".json") {
                std::ifstream in(e.path());
                collect(nlohmann::json::parse(in), collect);
            }
    std::set<std::string> steps;
    for (const std::string& t : types) {
        const auto* type = eng::TypeRegistry::Global().FindComponent(t);
        if (!type) continue;
        eng::SceneObject probe("probe");
        if (dynamic_cast<slopeside::BehaviourAction*>(&type->add(probe))) steps.insert(t);
    }
    // A step by type only: the ski school's stands hold it as the reference to their teacher.
    steps.erase("DynamicTeacherReference");
    return steps;
}

nlohmann::json SimReport(const std::string& args) {
    testing_support::TempDir data;
    const std::string cmd = std::string(SLOPESIDE_CLI) + " sim --report json --data-dir " + data.path().string() + " " + args;
    const auto [exitCode, out] = testing_support::RunCommand(cmd);
    EXPECT_EQ(exitCode, 0) << out;
    const size_t start = out.find('{');
    if (start == std::string::npos) return {};
    return nlohmann::json::parse(out.substr(start), nullptr, false);
}

TEST(ResortHourTest, EveryKindOfVisitHappensAndNobodyStaysForEver) {
    const nlohmann::json r = SimReport("--minutes 60 --unlock-all --seed 3 --policy none --progress none");
    ASSERT_TRUE(r.is_object());
    // Eight cars a minute at the start (the default parking data), within 10 %.
    const double minutes = r["game_seconds"].get<double>() / 60.0;
    const double cars = r["cars"]["arrived"].get<double>() + r["cars"]["drove_through"].get<double>();
    EXPECT_NEAR(cars / minutes, 8.0, 0.8);
    EXPECT_GT(r["clients"]["spawned"].get<long>(), 100);
    EXPECT_GT(r["clients"]["left"].get<long>(), 100);
    EXPECT_LT(r["clients"]["oldest_inside_seconds"].get<double>(), 25 * 60.0);
    double paid = 0.0;
    for (const char* kind : {"ParkEntrance", "Automat", "SkiRental", "DefaultSnowLift", "ToiToi", "Bar", "Shop", "Restaurant",
                             "Jacuzzi", "Massages", "SkiSchool", "ObservationTower"}) {
        ASSERT_TRUE(r["services"].contains(kind)) << kind;
        EXPECT_GT(r["services"][kind]["served"].get<long>(), 0) << kind;
    }
    for (const auto& [kind, s] : r["services"].items()) paid += s["earned"].get<double>();
    EXPECT_NEAR(r["total_earned"].get<double>(), paid, 1e-6 * paid);
    EXPECT_GT(r["lift_rides"].get<long>(), 100);
    EXPECT_GT(r["descents"].get<long>(), 100);
    EXPECT_GT(r["slalom_runs"].get<long>(), 0);
    EXPECT_GT(r["lessons"].get<long>(), 0);

    // Every kind of step the content authors happens, and the full toilets (queue level 1)
    // turn clients away.
    const std::set<std::string> authored = AuthoredStepKinds();
    EXPECT_GT(authored.size(), 35u);
    for (const std::string& kind : authored) EXPECT_GT(r["steps"].value(kind, 0L), 0) << kind;
    EXPECT_GT(r["turned_away"].value("ToiToi", 0L), 0);
    EXPECT_NEAR(r["earned_by"]["visitors"].get<double>(), paid, 1e-6 * paid);
}

TEST(ResortHourTest, TheSameSeedPlaysTheSameGame) {
    const nlohmann::json a = SimReport("--minutes 10 --unlock-all --seed 4 --progress none");
    const nlohmann::json b = SimReport("--minutes 10 --unlock-all --seed 4 --progress none");
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_EQ(a["state_hash"], b["state_hash"]);
    EXPECT_EQ(a["total_earned"], b["total_earned"]);
}

}  // namespace
