/*
 * Ties the animation and rendering component classes to the names a TypeRegistry knows them by, in
 * one function that fills the caller's registry; a component type added here needs its header
 * included as well.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Camera.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/anim/MeshFilter.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Renderer.h"
#include "engine/anim/TrailRenderer.h"

namespace eng {

void RegisterAnimTypes(TypeRegistry& r) {
    r.RegisterComponent<Animator>("Animator");
    r.RegisterComponent<Camera>("Camera");
    r.RegisterComponent<LegacyAnimation>("LegacyAnimation");
    r.RegisterComponent<ParticleSystem>("ParticleSystem");
    r.RegisterComponent<Renderer>("Renderer");
    r.RegisterComponent<TrailRenderer>("TrailRenderer");
    r.RegisterComponent<MeshFilter>("MeshFilter");
}

}  // namespace eng
