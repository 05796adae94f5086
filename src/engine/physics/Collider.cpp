#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

Collider::~Collider() {
    // Normally gone already through OnDisable; an object dropped outside the lifecycle ends here.
    if (physics_) physics_->Unregister(*this, false);
}

void Collider::OnEnable() { Physics::Install(world()).Register(*this); }

void Collider::OnDisable() {
    if (physics_) physics_->Unregister(*this, true);
}

void Collider::ShapeChanged() {
    if (physics_) physics_->MarkPending(*this);
}

int Collider::layer() const { return gameObject().layer(); }
const std::string& Collider::tag() const { return gameObject().tag(); }
bool Collider::CompareTag(const std::string& t) const { return gameObject().CompareTag(t); }

}  // namespace eng
