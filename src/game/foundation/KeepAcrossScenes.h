#pragma once
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace slopeside {

// Moves its object, when created, to the process-lifetime set that no scene unload touches.
class KeepAcrossScenes : public eng::Component {
public:
    void Awake() override { world().DontDestroyOnLoad(gameObject()); }
};

// Deactivates its own object when created.
class DisableOnLoad : public eng::Component {
public:
    void Awake() override { gameObject().SetActive(false); }
};

}  // namespace slopeside
