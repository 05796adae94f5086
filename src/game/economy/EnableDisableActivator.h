#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

// Hides some objects while it is enabled and shows others when it is disabled (a lift's
// boarding place hides its gate while in use, for instance). Setting IsActive to false first
// suppresses both reactions. With unparentOnStart the listed objects are moved to the scene's
// root when the component is created, so they do not follow its object's own active state.
class EnableDisableActivator : public eng::Component {
public:
    bool unparentOnStart = true;
    std::vector<eng::Ref<eng::SceneObject>> objectsToDisable;
    std::vector<eng::Ref<eng::SceneObject>> objectsToEnable;
    bool IsActive = true;

    template <class V> void Reflect(V& v) {
        v("unparentOnStart", unparentOnStart);
        v("objectsToDisable", objectsToDisable);
        v("objectsToEnable", objectsToEnable);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace slopeside
