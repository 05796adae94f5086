// The real window, offscreen on the software renderer: it plays a script and its screenshots
// show what the game holds.
#ifdef SLOPESIDE_DESKTOP
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "TestSupport.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    glm::vec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return glm::vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
    }
};

struct Frame {
    nlohmann::json report;
    Picture picture;
    std::string output;
    int exitCode = -1;
};

// Plays `seconds` of a new game in a 960x540 window with the script, then reads back the
// screenshot and the report of the last frame.
Frame Play(const testing_support::TempDir& dir, double seconds, const std::string& script) {
    std::ofstream(dir.path() / "play.txt") << script;
    const auto png = dir.path() / "shot.png", json = dir.path() / "shot.json";
    Frame f;
    const auto r = testing_support::RunCommand(
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(SLOPESIDE_DESKTOP) + " --data-dir " +
        (dir.path() / "data").string() + " --size 960x540 --seconds " + std::to_string(seconds) + " --script " +
        (dir.path() / "play.txt").string() + " --screenshot " + png.string() + " --report " + json.string() + " 2>&1");
    f.output = r.output;
    f.exitCode = r.exitCode;
    if (r.exitCode != 0) return f;
    std::ifstream in(json);
    f.report = nlohmann::json::parse(in);
    int n = 0;
    unsigned char* data = stbi_load(png.c_str(), &f.picture.width, &f.picture.height, &n, 3);
    if (data) {
        f.picture.rgb.assign(data, data + static_cast<size_t>(f.picture.width) * f.picture.height * 3);
        stbi_image_free(data);
    }
    return f;
}

const nlohmann::json* Find(const nlohmann::json& list, const std::string& path) {
    for (const auto& e : list)
        if (e["path"] == path) return &e;
    return nullptr;
}

TEST(DesktopWindowTest, TheHudShowsTheMoneyAndTheWorldShowsTheVisitorsWhereTheSimulationHasThem) {
    testing_support::TempDir dir;
    const Frame f = Play(dir, 60, "0 print wallet\n");
    ASSERT_EQ(f.exitCode, 0) << f.output;
    ASSERT_EQ(f.picture.width, 960);
    ASSERT_EQ(f.picture.height, 540);

    // The money counter: "$ N", drawn as light text on the dark bar.
    const nlohmann::json* cash = Find(f.report["texts"], "TopBarView/Money/Cash");
    ASSERT_NE(cash, nullptr) << f.report.dump(1);
    EXPECT_EQ(cash->at("text").get<std::string>().rfind("$ ", 0), 0u) << *cash;
    const auto rect = cash->at("rect");
    float light = 0.0f, dark = 1.0f;
    for (int y = static_cast<int>(rect[1]); y < static_cast<int>(rect[3]); ++y)
        for (int x = static_cast<int>(rect[0]); x < static_cast<int>(rect[2]); ++x) {
            const float v = glm::length(f.picture.At(x, y)) / std::sqrt(3.0f);
            light = std::max(light, v);
            dark = std::min(dark, v);
        }
    EXPECT_GT(light, 0.8f);
    EXPECT_LT(dark, 0.35f);

    // Each visitor in the open part of the screen shows in its own colour where the camera
    // puts it (shaded, so compared by hue).
    std::vector<float> vp;
    for (const auto& v : f.report["viewProjection"]) vp.push_back(v);
    ASSERT_EQ(vp.size(), 16u);
    const glm::mat4 m = glm::make_mat4(vp.data());
    int seen = 0;
    for (const auto& v : f.report["visitors"]) {
        const glm::vec4 c = m * glm::vec4(v["world"][0], v["world"][1], v["world"][2], 1.0f);
        const float sx = (c.x / c.w * 0.5f + 0.5f) * 960.0f, sy = (1.0f - (c.y / c.w * 0.5f + 0.5f)) * 540.0f;
        if (sx < 20 || sx > 740 || sy < 120 || sy > 480) continue;  // under the bars or the right column
        const glm::vec3 want = glm::normalize(glm::vec3(v["color"][0], v["color"][1], v["color"][2]));
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const glm::vec3 got = f.picture.At(static_cast<int>(sx) + dx, static_cast<int>(sy) + dy);
                found = glm::length(got) > 0.05f && glm::dot(glm::normalize(got), want) > 0.995f;
            }
        EXPECT_TRUE(found) << "visitor at " << v["world"] << " not drawn at " << sx << ", " << sy;
        ++seen;
    }
    EXPECT_GT(seen, 0) << "no visitor in view: " << f.report["visitors"];
}

TEST(DesktopWindowTest, ATapOpensTheSectionsPanelInTheMiddleAndAMouseClickBuysOneLevel) {
    testing_support::TempDir dir;
    const Frame f = Play(dir, 4,
                         "0 give money 1000\n1 tap Automat\n1.9 print wallet\n"
                         "2 click UpgradeSectionUniversalView/ProfitItem/UpgradeButton\n3 print wallet\n");
    ASSERT_EQ(f.exitCode, 0) << f.output;
    const nlohmann::json* level = Find(f.report["texts"], "UpgradeSectionUniversalView/Figures/Level/Value");
    ASSERT_NE(level, nullptr) << "the panel is not drawn: " << f.report["texts"].dump(1);
    EXPECT_EQ(level->at("text"), "2");
    // A centred panel: its buttons sit around the middle of the screen.
    float left = 1e9f, right = -1e9f;
    for (const auto& b : f.report["buttons"])
        if (b["path"].get<std::string>().rfind("UpgradeSectionUniversalView/", 0) == 0) {
            left = std::min(left, b["rect"][0].get<float>());
            right = std::max(right, b["rect"][2].get<float>());
        }
    ASSERT_LT(left, right);
    EXPECT_NEAR((left + right) / 2, 480.0f, 60.0f);
    // Paid once, its price of 10 (a visitor may pay in between, never a second level).
    std::vector<double> money;
    for (size_t at = f.output.find("  money "); at != std::string::npos; at = f.output.find("  money ", at + 1))
        money.push_back(std::stod(f.output.substr(at + 8)));
    ASSERT_EQ(money.size(), 2u) << f.output;
    EXPECT_GE(money[1] - money[0], -10.0);
    EXPECT_LT(money[1] - money[0], 0.0);
}

TEST(DesktopWindowTest, WithoutADisplayItSaysSoInOneLine) {
    const auto r = testing_support::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                                               std::string(SLOPESIDE_DESKTOP) + " --seconds 1 2>&1");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.output.find("make run"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

}  // namespace
#endif
