#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Name.h"

namespace eng {

// The mesh slot of an object: a mesh asset id that code may swap.
class MeshFilter : public Component {
public:
    Name mesh;
    template <class V> void Reflect(V& v) { v("mesh", mesh); }
};

}  // namespace eng
