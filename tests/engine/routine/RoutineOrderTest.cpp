// The order in which routines resume: a randomised crowd of routines that wait on every kind of
// wait, start, nest, await and stop each other, run three ways. Timed waits and signal waits
// must resume exactly when a routine polling the same condition every frame would.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/TestUtil.h"

namespace {

using RoutineOrderTest = testutil::EngineTest;

enum class Mode {
    Polled,     // every wait is a condition checked each frame
    Timed,      // timed waits use the timers; counters are polled
    Signalled,  // timed waits use the timers; counters are waited for through their signals
};

class CrowdHost : public eng::Component {};

struct Crowd {
    static constexpr int kCounters = 6;

    Mode mode = Mode::Polled;
    uint64_t rng = 0;
    int counters[kCounters] = {};
    eng::RoutineSignal signals[kCounters];
    std::vector<CrowdHost*> hosts;
    std::vector<eng::RoutineHandle> handles;
    std::vector<std::string> trace;
    int nextId = 0;

    uint32_t Draw(uint32_t n) {
        rng += 0x9E3779B97F4A7C15ull;
        uint64_t z = rng;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) % n);
    }
    void Log(int id, const char* what) {
        trace.push_back(std::to_string(id) + what + "@" + std::to_string(eng::Time::frameCount()));
    }
    void Bump(int k) {
        ++counters[k];
        signals[k].Raise();
    }
    void Start(CrowdHost& host, int depth);
};

double PickSeconds(Crowd& c) {
    static constexpr double kSeconds[] = {0.0, 0.004, 1.0 / 60.0, 0.05, 0.25, 0.8, 3.0, 9.5, 40.0};
    return kSeconds[c.Draw(9)];
}

// A wait of a few seconds on the clock: a condition polled each frame, or a timer.
eng::detail::WaitAwaiter TimedWait(Crowd& c, double (*clock)()) {
    const double seconds = PickSeconds(c);
    if (c.mode == Mode::Polled) {
        const double due = clock() + seconds;
        return eng::WaitUntil([due, clock] { return due <= clock(); });
    }
    return clock == &eng::Time::time ? eng::WaitForSeconds(seconds) : eng::WaitForSecondsRealtime(seconds);
}

eng::Routine Actor(Crowd& c, int id, int depth) {
    for (int step = 0; step < 30; ++step) {
        c.Log(id, ":step");
        switch (c.Draw(12)) {
            case 0:
            case 1: co_await eng::NextFrame(); break;
            case 2:
            case 3: co_await TimedWait(c, eng::Time::time); break;
            case 4: co_await TimedWait(c, eng::Time::realtimeSinceStartup); break;
            case 5:
            case 6: {
                const int k = static_cast<int>(c.Draw(Crowd::kCounters));
                const int target = c.counters[k] + 1 + static_cast<int>(c.Draw(2));
                const int* counter = &c.counters[k];
                const auto reached = [counter, target] { return *counter >= target; };
                while (*counter < target) {
                    if (c.mode == Mode::Signalled) co_await eng::WaitSignal(c.signals[k]);
                    else co_await eng::WaitUntil(reached);
                }
                c.Log(id, ":reached");
                break;
            }
            case 7: c.Bump(static_cast<int>(c.Draw(Crowd::kCounters))); break;
            case 8:
                if (depth < 2) {
                    const int child = c.nextId++;
                    co_await Actor(c, child, depth + 1);
                    c.Log(id, ":child-done");
                }
                break;
            case 9:
                if (c.handles.size() < 400) c.Start(*c.hosts[c.Draw(static_cast<uint32_t>(c.hosts.size()))], depth);
                break;
            case 10:
                if (!c.handles.empty()) c.hosts.front()->world().routines().Stop(c.handles[c.Draw(static_cast<uint32_t>(c.handles.size()))]);
                break;
            default:
                if (!c.handles.empty()) {
                    co_await eng::WaitRoutine(c.handles[c.Draw(static_cast<uint32_t>(c.handles.size()))]);
                    c.Log(id, ":awaited");
                }
                break;
        }
    }
    c.Log(id, ":end");
}

void Crowd::Start(CrowdHost& host, int depth) {
    const int id = nextId++;
    handles.push_back(host.StartRoutine(Actor(*this, id, depth)));
}

// Between frames: bumps counters, stops a host's routines, starts new ones.
class Stirrer : public eng::Component {
public:
    Crowd* crowd = nullptr;
    void Update() override {
        Crowd& c = *crowd;
        if (c.Draw(3) == 0) c.Bump(static_cast<int>(c.Draw(Crowd::kCounters)));
        if (c.Draw(40) == 0) c.hosts[c.Draw(static_cast<uint32_t>(c.hosts.size()))]->StopAllRoutines();
        if (c.Draw(4) == 0 && c.handles.size() < 400) c.Start(*c.hosts[c.Draw(static_cast<uint32_t>(c.hosts.size()))], 0);
    }
};

std::vector<std::string> RunCrowd(Mode mode, uint64_t seed) {
    eng::Time::Reset();
    eng::World world;
    Crowd c;
    c.mode = mode;
    c.rng = seed;
    for (int i = 0; i < 8; ++i) c.hosts.push_back(&world.CreateObject("host").AddComponent<CrowdHost>());
    world.CreateObject("stirrer").AddComponent<Stirrer>().crowd = &c;
    for (int i = 0; i < 40; ++i) c.Start(*c.hosts[static_cast<size_t>(i) % c.hosts.size()], 0);
    // Mostly frames of 1/60 s; some empty, long and very long ones, and a time scale that
    // changes now and then (real time keeps the frame's length).
    static constexpr float kSteps[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 0.0f, 0.1f, 0.3f, 13.0f};
    for (int frame = 0; frame < 900; ++frame) {
        if (c.Draw(50) == 0) eng::Time::SetTimeScale(static_cast<float>(c.Draw(4)) * 0.5f);
        world.Step(kSteps[c.Draw(8)]);
    }
    std::vector<std::string> trace = std::move(c.trace);
    world.Quit();  // the crowd's routines go before the crowd
    return trace;
}

TEST_F(RoutineOrderTest, TimersAndSignalsResumeWhenPollingWould) {
    for (const uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const std::vector<std::string> polled = RunCrowd(Mode::Polled, seed);
        const std::vector<std::string> timed = RunCrowd(Mode::Timed, seed);
        const std::vector<std::string> signalled = RunCrowd(Mode::Signalled, seed);
        ASSERT_GT(polled.size(), 2000u) << "the crowd should keep busy";
        EXPECT_EQ(timed, polled);
        EXPECT_EQ(signalled, polled);
    }
}

}  // namespace
