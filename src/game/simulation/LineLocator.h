#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"

namespace slopeside {

// A segment between two authored points (across a slope, or where clients spread out before
// the toilets).
class LineLocator : public eng::Component {
public:
    eng::Ref<eng::SceneObject> p1;
    eng::Ref<eng::SceneObject> p2;
    template <class V> void Reflect(V& v) {
        v("p1", p1);
        v("p2", p2);
    }
    // The ends in world space (an end that is not set stands at the locator itself).
    eng::Vec3 P1() const;
    eng::Vec3 P2() const;
    // A point drawn uniformly on the segment.
    eng::Vec3 RandomPoint() const;
};

}  // namespace slopeside
