// An hour of the shipped first resort with everything bought and nobody spending, run by the
// command: every kind of visit happens, arrivals keep the parking's rate, nobody
// stays for ever, and every coin earned is a paid service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"

namespace {

nlohmann::json Sim(const std::string& args) {
    testing_support::TempDir data;
    const std::string cmd = std::string(SLOPESIDE_CLI) + " sim --report json --data-dir " + data.path().string() + " " + args;
    const auto [exitCode, out] = testing_support::RunCommand(cmd);
    EXPECT_EQ(exitCode, 0) << out;
    const size_t start = out.find('{');
    if (start == std::string::npos) return {};
    return nlohmann::json::parse(out.substr(start), nullptr, false);
}

TEST(ResortHourTest, EveryKindOfVisitHappensAndNobodyStaysForEver) {
    const nlohmann::json r = Sim("--minutes 60 --unlock-all --seed 3 --policy none --progress none");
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
}

TEST(ResortHourTest, TheSameSeedPlaysTheSameGame) {
    const nlohmann::json a = Sim("--minutes 10 --unlock-all --seed 4 --progress none");
    const nlohmann::json b = Sim("--minutes 10 --unlock-all --seed 4 --progress none");
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_EQ(a["state_hash"], b["state_hash"]);
    EXPECT_EQ(a["total_earned"], b["total_earned"]);
}

}  // namespace
