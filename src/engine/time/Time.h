#pragma once
#include <cstdint>

namespace eng {

// The frame clocks. Scaled delta drives the game, unscaled the camera, real time the
// time-away check. Advanced only by World::Step.
class Time {
public:
    static float deltaTime() { return s_.deltaTime; }
    static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
    static float fixedDeltaTime() { return s_.fixedDeltaTime; }
    // Scaled seconds since start (double so long runs keep their precision).
    static double time() { return s_.time; }
    static double unscaledTime() { return s_.unscaledTime; }
    static double fixedTime() { return s_.fixedTime; }
    // Real seconds since the application started; keeps running while paused.
    static double realtimeSinceStartup();
    static int64_t frameCount() { return s_.frameCount; }
    static float timeScale() { return s_.timeScale; }
    static void SetTimeScale(float scale);
    static bool InFixedStep() { return s_.inFixedStep; }

    // The real-time source. Headless runs advance real time with the frame time so that they
    // are reproducible; the window uses the steady clock.
    enum class RealtimeSource { FrameDriven, SteadyClock };
    static void SetRealtimeSource(RealtimeSource source);
    // Adds real time that passed outside frames (a stay in the background, headless).
    static void AdvanceRealtime(double seconds);

    struct State {
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        float fixedDeltaTime = 0.02f;
        double time = 0.0;
        double unscaledTime = 0.0;
        double fixedTime = 0.0;
        double frameRealtime = 0.0;
        int64_t frameCount = 0;
        float timeScale = 1.0f;
        bool inFixedStep = false;
        RealtimeSource source = RealtimeSource::FrameDriven;
        double steadyStart = 0.0;
    };
    static void Reset();
    static State& Mutable() { return s_; }

private:
    static State s_;
};

}  // namespace eng
