#pragma once
#include "engine/anim/Renderer.h"

namespace eng {

// A trail left behind a moving object; `emitting` switches new trail on and off, `time` is how
// long a trail point stays. A renderer like the others, so hiding an object's renderers hides
// its trails too.
class TrailRenderer : public Renderer {
public:
    bool emitting = true;
    float time = 5.0f;

    template <class V> void Reflect(V& v) {
        Renderer::Reflect(v);
        v("emitting", emitting);
        v("time", time);
    }
};

}  // namespace eng
