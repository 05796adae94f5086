/*
 * Registers BoxCollider under the name that content uses for it.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/BoxCollider.h"

namespace eng {

void RegisterPhysicsTypes(TypeRegistry& registry) { registry.RegisterComponent<BoxCollider>("BoxCollider"); }

}  // namespace eng
