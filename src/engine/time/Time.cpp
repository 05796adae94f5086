/*
 * Holds the one shared clock state and answers real-time queries from the steady clock or from the
 * frame-driven total, as the chosen source says.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <chrono>

namespace eng {

Time::State Time::s_;

namespace {
double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double Time::realtimeSinceStartup() {
    if (s_.source == RealtimeSource::SteadyClock) return SteadyNow() - s_.steadyStart;
    return s_.frameRealtime;
}

void Time::SetTimeScale(float scale) { s_.timeScale = std::max(0.0f, scale); }

void Time::SetRealtimeSource(RealtimeSource source) {
    s_.source = source;
    // Backdating the start keeps real time continuous: switching with 12 s counted reads 12 s at
    // once, not 0.
    if (source == RealtimeSource::SteadyClock) s_.steadyStart = SteadyNow() - s_.frameRealtime;
}

void Time::AdvanceRealtime(double seconds) {
    if (s_.source == RealtimeSource::FrameDriven) s_.frameRealtime += std::max(0.0, seconds);
}

void Time::Reset() { s_ = State{}; }

}  // namespace eng
