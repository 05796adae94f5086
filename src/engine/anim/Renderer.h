#pragma once
#include <string>

#include "engine/core/Component.h"

namespace eng {

// Draws a model. Headless, only its state matters: which mesh and whether it is switched on
// (the component's enabled flag). The window draws enabled renderers of active objects.
class Renderer : public Component {
public:
    std::string mesh;
    template <class V> void Reflect(V& v) { v("mesh", mesh); }
};

}  // namespace eng
