#pragma once
#include "engine/content/TypeRegistry.h"

namespace slopeside {

// Registers every component and data asset type that content files may name.
void RegisterGameTypes(eng::TypeRegistry& registry = eng::TypeRegistry::Global());

}  // namespace slopeside
