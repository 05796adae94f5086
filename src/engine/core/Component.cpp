#include "engine/core/Component.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

Component::~Component() {
    World* w = World::CurrentOrNull();
    if (!w) return;
    StopAllRoutines();
    w->UnregisterComponent(*this);
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
World& Component::world() const { return World::Current(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && owner_->scene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World* w = World::CurrentOrNull();
    if (!w || !owner_ || !owner_->scene() || !owner_->activeInHierarchy() || !awoken_) return;
    if (enabled && !enabledCalled_) w->EnableComponent(*this);
    else if (!enabled && enabledCalled_) w->DisableComponent(*this);
}

std::string Component::TypeName() const { return TypeRegistry::NameOf(*this); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->scene() || !owner_->activeInHierarchy()) {
        Log::Dev("routine not started: '{}' is inactive", owner_ ? owner_->name() : std::string("?"));
        return {};
    }
    return world().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (World* w = World::CurrentOrNull(); w && w->routines().HostOf(handle) == Id()) w->routines().Stop(handle);
}

void Component::StopAllRoutines() {
    World* w = World::CurrentOrNull();
    if (!w || !lastRoutine_) return;
    w->routines().StopAll(*this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    World* w = World::CurrentOrNull();
    return w && w->routines().IsRunning(handle);
}

}  // namespace eng
