#pragma once
#include "engine/content/TypeRegistry.h"

namespace slopeside {

// Registers every component and data asset type that content files may name, the engine's
// own (physics, navigation, animation) included.
void RegisterGameTypes(eng::TypeRegistry& registry = eng::TypeRegistry::Global());

}  // namespace slopeside
