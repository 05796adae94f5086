#pragma once
#include "engine/platform/Application.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Application settings made once at launch: 60 frames per second, no screen sleep, room for
// 500 tweens and 50 sequences.
class ApplicationSetupController : public MonoSingleton<ApplicationSetupController> {
public:
    void Awake() override {
        eng::Application::targetFrameRate = 60;
        eng::Application::screenNeverSleeps = true;
        eng::Application::tweenCapacity = 500;
        eng::Application::sequenceCapacity = 50;
    }
};

}  // namespace slopeside
