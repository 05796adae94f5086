#pragma once
#include "engine/core/Component.h"

namespace slopeside {

// One per level scene. When it starts, after every other component of its scene has started,
// it raises SceneEvent.EverythingLoaded, then PostEverythingLoaded, then marks the level loaded.
class EverythingLoadedEventTrigger : public eng::Component {
public:
    // Starts after everything else of its scene.
    static constexpr int ExecutionOrder = 1000000;
    static bool IsEverythingLoaded() { return isEverythingLoaded_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    inline static bool isEverythingLoaded_ = false;
};

}  // namespace slopeside
