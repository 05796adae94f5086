#pragma once
#include "engine/content/TypeRegistry.h"

namespace slopeside {

// Registers the interface: the engine's widgets (Canvas, Text, Button ...), the view manager,
// the views and the interface components under their content names.
void RegisterUiGameTypes(eng::TypeRegistry& registry);

}  // namespace slopeside
