#pragma once
#include <vector>

#include "engine/core/Template.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Reuses objects by template name: pooled objects are inactive children of the pool's object.
class PoolController : public MonoSingleton<PoolController> {
public:
    void Awake() override;
    // The first pooled object named like the template, or a new copy; placed at the world pose,
    // under `parent` when given (keeping the world pose), activated and taken out of the pool.
    eng::SceneObject& CreateObject(const eng::Template& t, const eng::Vec3& position, const eng::Quat& rotation,
                                   eng::SceneObject* parent = nullptr);
    // Puts the object back: under the pool's object, inactive, last in the pool.
    void DestroyObject(eng::SceneObject& object);
    size_t pooledCount() const { return pool.size(); }

    std::vector<eng::Ref<eng::SceneObject>> pool;
};

}  // namespace slopeside
