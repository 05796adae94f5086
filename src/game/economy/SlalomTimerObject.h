#pragma once
#include "engine/core/Component.h"
#include "engine/time/Time.h"

namespace slopeside {

// The slalom's timer board: runs while a client is on the course and keeps the last run's
// time until the next one starts. (Its world text comes with the interface.)
class SlalomTimerObject : public eng::Component {
public:
    float time = 0.0f;
    bool isTiming = false;

    void Start() override { ResetTimer(); }
    void Update() override {
        if (isTiming) time += eng::Time::deltaTime();
    }
    void ResetTimer() { time = 0.0f; }
    void StartTimer() {
        ResetTimer();
        isTiming = true;
    }
    void StopTimer() { isTiming = false; }
};

}  // namespace slopeside
