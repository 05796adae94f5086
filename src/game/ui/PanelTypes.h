#pragma once
#include "engine/content/TypeRegistry.h"

namespace slopeside {

// Registers the purchase panels (upgrade, parking, build, statistics) and their rows.
void RegisterPanelTypes(eng::TypeRegistry& registry);

}  // namespace slopeside
