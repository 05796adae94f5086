/*
 * Makes the navigation components known to the type registry by name. Content refers to these
 * strings, so renaming one breaks content that uses it.
 */
#include "engine/nav/NavTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavMeshWalkable.h"

namespace eng {

void RegisterNavTypes(TypeRegistry& registry) {
    registry.RegisterComponent<NavMeshSurface>("NavMeshSurface");
    registry.RegisterComponent<NavMeshWalkable>("NavMeshWalkable");
    registry.RegisterComponent<NavMeshObstacle>("NavMeshObstacle");
    registry.RegisterComponent<NavAgent>("NavAgent");
}

}  // namespace eng
