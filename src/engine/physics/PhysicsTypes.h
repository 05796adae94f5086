#pragma once
#include "engine/content/TypeRegistry.h"

namespace eng {

// Registers the physics components that content names ("BoxCollider").
void RegisterPhysicsTypes(TypeRegistry& registry = TypeRegistry::Global());

}  // namespace eng
