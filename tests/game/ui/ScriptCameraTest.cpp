/*
 * Plays short text scripts of drags and pinches on a GameHost and checks how the camera rig moves.
 * PlayCamera parses a script, steps the host until the driver is done and turns the camera prints
 * in the driver's output into CameraLine records, in the order they were printed. The expectations
 * therefore rest on the printed text, not on the camera itself. The last test only parses scripts.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "TestSupport.h"
#include "game/GameHost.h"
#include "game/foundation/EventsController.h"
#include "game/ui/Script.h"
#include "game/ui/ScriptDriver.h"

using namespace slopeside;

namespace {

struct CameraLine {
    double x, z, size, glideX;
    bool panning, zooming, atFace;
};

// Plays a script on the shipped resort and reads back its camera prints.
std::vector<CameraLine> PlayCamera(const std::string& script, std::string* text = nullptr) {
    EventsController::ClearForTesting();
    testing_support::TempDir data;
    LaunchOptions o;
    o.contentDir = testing_support::SourceDir() / "content";
    o.dataDir = data.path();
    // Made after data, so the host is destroyed before the temporary directory it works in.
    GameHost host(o);
    const ParsedScript parsed = ParseScript(script);
    EXPECT_FALSE(parsed.error) << parsed.error->message;
    std::ostringstream out;
    ScriptDriver driver(host, parsed.commands, out);
    // The limit of 3600 steps ends the loop for a script that never finishes, so the test fails
    // below rather than hangs.
    for (int i = 0; i < 60 * 60 && !driver.done(); ++i) host.Step();
    host.RunFor(0.1);
    EXPECT_FALSE(driver.error()) << driver.error()->message;
    EventsController::ClearForTesting();
    const std::string s = out.str();
    if (text) *text = s;
    std::vector<CameraLine> lines;
    // Captures rig x, rig z, size and glide x, then three optional marks. A print in any other
    // shape is skipped without an error, which is why the tests assert the number of lines before
    // they index them.
    const std::regex re(R"(rig \(([-0-9.]+), [-0-9.]+, ([-0-9.]+)\) size ([0-9.]+) glide \(([-0-9.]+), [-0-9.]+\)( panning)?( zooming)?\n(  at the range box)?)");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        lines.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5].matched, m[6].matched,
                         m[7].matched});
    }
    return lines;
}

TEST(ScriptCameraTest, DragGlidesOnAfterReleaseAndStopsAtTheRangeBox) {
    const auto c = PlayCamera(
        "0 print camera\n0 drag 900 400 300 400 0.5\n0.6 print camera\n0.7 print camera\n2 print camera\n"
        "2 drag 200 400 1200 400 0.3\n2.4 drag 200 400 1200 400 0.3\n2.8 drag 200 400 1200 400 0.3\n"
        "3.2 drag 200 400 1200 400 0.3\n3.6 drag 200 400 1200 400 0.3\n4 print camera\n");
    ASSERT_EQ(c.size(), 5u);
    // Dragging the world west moves the rig east; after release it glides on east, slower
    // and slower, and comes to rest.
    EXPECT_GT(c[1].x, c[0].x + 10.0);
    EXPECT_FALSE(c[1].panning);
    EXPECT_GT(c[2].x, c[1].x);
    EXPECT_LT(c[2].glideX, c[1].glideX);
    EXPECT_GT(c[1].glideX, 0.0);
    EXPECT_NEAR(c[3].glideX, 0.0, 1e-4);
    // Dragged far the other way, it stops at the box's west face with no glide along x.
    EXPECT_DOUBLE_EQ(c[4].x, -45.0);
    EXPECT_TRUE(c[4].atFace);
    EXPECT_EQ(c[4].glideX, 0.0);
    // The drags keep their second screen coordinate at 400, so z stays where it began.
    EXPECT_DOUBLE_EQ(c[4].z, c[0].z);
}

TEST(ScriptCameraTest, PinchOvershootsWhileHeldAndSpringsBack) {
    const auto c = PlayCamera(
        "0 pinch 0.2 1\n0.9 print camera\n2.5 print camera\n3 pinch 5 1\n3.9 print camera\n5.5 print camera\n");
    ASSERT_EQ(c.size(), 4u);
    // Held, the size goes past its resting limit to 18, then settles at 16; the opposite pinch
    // dips to 6 and settles at 8.
    EXPECT_DOUBLE_EQ(c[0].size, 18.0);
    EXPECT_TRUE(c[0].zooming);
    EXPECT_NEAR(c[1].size, 16.0, 1e-3);
    EXPECT_DOUBLE_EQ(c[2].size, 6.0);
    EXPECT_NEAR(c[3].size, 8.0, 1e-3);
}

TEST(ScriptParseTest, DragAndPinchNeedTheirNumbers) {
    const auto ok = ParseScript("0 drag 1 2 3 4 0.5\n1 pinch 2\n1 pinch 0.5 2\n2 print camera\n");
    ASSERT_FALSE(ok.error) << ok.error->message;
    EXPECT_EQ(ok.commands[0].numbers, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(ok.commands[1].amount, 0.5);
    EXPECT_DOUBLE_EQ(ok.commands[2].amount, 2.0);
    for (const char* bad : {"0 drag 1 2 3 0.5", "0 drag 1 2 3 4 0", "0 drag a 2 3 4 1", "0 pinch 0", "0 pinch -2",
                            "0 pinch", "0 print cameras"})
        EXPECT_TRUE(ParseScript(bad).error) << bad;
}

}  // namespace
