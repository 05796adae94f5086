#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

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
    eng::SceneObject* P1() const { return p1.Get(); }
    eng::SceneObject* P2() const { return p2.Get(); }
};

}  // namespace slopeside
