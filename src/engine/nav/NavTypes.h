#pragma once

namespace eng {

class TypeRegistry;

// Registers the navigation components under their content names: NavMeshSurface,
// NavMeshWalkable, NavMeshObstacle and NavAgent.
void RegisterNavTypes(TypeRegistry& registry);

}  // namespace eng
