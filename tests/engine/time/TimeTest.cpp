// The frame clocks: 50 fixed steps of 0.02 s per game second whatever the frame time, and
// headless runs of a given length.
#include <cmath>

#include "engine/TestUtil.h"

namespace {
using namespace testutil;

class CountsFixedSteps : public eng::Component {
public:
    int steps = 0;
    bool deltaWasFixed = true;
    void FixedUpdate() override {
        ++steps;
        deltaWasFixed = deltaWasFixed && eng::Time::deltaTime() == eng::Time::fixedDeltaTime();
    }
};

struct FrameCase {
    float frameTime;
    float timeScale;
    // Frames that make one second of game time.
    int FramesPerGameSecond() const { return static_cast<int>(std::lround(1.0 / (frameTime * timeScale))); }
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << "frame " << c.frameTime << " s, time scale " << c.timeScale; }

std::string CaseName(const ::testing::TestParamInfo<FrameCase>& info) {
    std::string name = "fps";
    name += std::to_string(std::lround(1.0f / info.param.frameTime));
    name += "_scale";
    name += std::to_string(std::lround(info.param.timeScale * 10));
    return name;
}

class FixedStepTest : public EngineTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FixedStepTest, FiftyStepsPerGameSecond) {
    eng::Time::SetTimeScale(GetParam().timeScale);
    auto& counter = world.CreateObject("counter").AddComponent<CountsFixedSteps>();
    EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime(), 0.02f);
    // Every second of a longer run, so that rounding cannot build up unnoticed.
    for (int second = 1; second <= 20; ++second) {
        const int before = counter.steps;
        Frames(GetParam().FramesPerGameSecond(), GetParam().frameTime);
        EXPECT_EQ(counter.steps - before, 50) << "second " << second;
    }
    EXPECT_TRUE(counter.deltaWasFixed) << "deltaTime inside FixedUpdate is the fixed step";
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedStepTest,
                         ::testing::Values(FrameCase{1.0f / 60.0f, 1.0f}, FrameCase{1.0f / 30.0f, 1.0f},
                                           FrameCase{1.0f / 50.0f, 1.0f}, FrameCase{1.0f / 144.0f, 1.0f},
                                           FrameCase{0.1f, 1.0f}, FrameCase{1.0f / 3.0f, 1.0f},
                                           FrameCase{1.0f / 60.0f, 2.0f}, FrameCase{1.0f / 60.0f, 0.5f}),
                         CaseName);

class RunForTest : public EngineTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(RunForTest, RunsTheFramesThatMakeTheGameTime) {
    eng::Time::SetTimeScale(GetParam().timeScale);
    for (int second = 1; second <= 3; ++second) {
        const int64_t before = eng::Time::frameCount();
        world.RunFor(1.0, GetParam().frameTime);
        EXPECT_EQ(eng::Time::frameCount() - before, GetParam().FramesPerGameSecond()) << "second " << second;
    }
}

// Frame times just under their decimal value as floats (1/50, 1/25) as well as just over.
INSTANTIATE_TEST_SUITE_P(Frames, RunForTest,
                         ::testing::Values(FrameCase{1.0f / 60.0f, 1.0f}, FrameCase{1.0f / 50.0f, 1.0f},
                                           FrameCase{1.0f / 25.0f, 1.0f}, FrameCase{1.0f / 30.0f, 2.0f}),
                         CaseName);

}  // namespace
