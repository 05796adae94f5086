#pragma once
#include "engine/content/TypeRegistry.h"

namespace eng {

// Registers the animation and presentation components under their content names: Animator,
// Camera, LegacyAnimation, ParticleSystem, Renderer, TrailRenderer, MeshFilter.
void RegisterAnimTypes(TypeRegistry& registry = TypeRegistry::Global());

}  // namespace eng
