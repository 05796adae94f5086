/*
 * Carries the parts of Component that need its owner, the world or the type registry: enabling,
 * routine hosting, failure reports and teardown. SetEnabled and the calls that stop or query
 * routines look up the current World and reach no scheduler or hook without one. Exceptions caught
 * by CallHook arrive in ReportHookFailure, which logs them against the component's path.
 */
#include "engine/core/Component.h"

#include <cstring>
#include <stdexcept>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

static_assert(sizeof(Component) <= 48, "a client carries about forty components");

Component::~Component() {
    World* w = World::CurrentOrNull();
    if (!w) return;
    // The derived part is already destroyed here, so a virtual hook called from this point would
    // reach only the empty base version.
    StopAllRoutines();
    w->UnregisterComponent(*this);
}

// The table starts with order 0 at index 0, so a first new order of 100 gets index 1. The limit of
// 256 keeps the last index, 255, within uint8_t.
uint8_t Component::OrderIndexOf(int order) {
    Orders& t = OrderTable();
    for (std::size_t i = 0; i < t.count; ++i)
        if (t.value[i] == order) return static_cast<uint8_t>(i);
    if (t.count == kMaxOrders) throw std::length_error("more than 256 distinct execution orders");
    t.value[t.count] = order;
    return static_cast<uint8_t>(t.count++);
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
World& Component::world() const { return World::Current(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && owner_->scene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World* w = World::CurrentOrNull();
    // Before Awake, or while the object is inactive or in no scene, only the flag changes and no
    // hook is requested.
    if (!w || !owner_ || !owner_->scene() || !owner_->activeInHierarchy() || !awoken_) return;
    if (enabled && !enabledCalled_) w->EnableComponent(*this);
    else if (!enabled && enabledCalled_) w->DisableComponent(*this);
}

std::string Component::TypeName() const { return TypeRegistry::NameOf(*this); }

namespace {
std::string ObjectPath(const SceneObject& o) {
    std::string path = o.name();
    for (const SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}
}  // namespace

void Component::ReportHookFailure(ObjectId component, const char* hook, std::exception_ptr error) {
    std::string what = "an unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    // Resolved by id because the hook may have destroyed its own component before throwing.
    auto* c = static_cast<Component*>(Object::Resolve(component));
    if (!c) {
        Log::Error("{} of a destroyed component failed: {}", hook, what);
        return;
    }
    // A hook that fails every frame would fill the log: each component and hook is reported once
    // (the rarer hooks share one mark).
    static constexpr const char* kMarked[] = {"Awake", "OnEnable", "Start", "Update", "FixedUpdate", "LateUpdate", "OnDisable"};
    // Update is entry 3, so its mark is 1 << 3 = 0x08; OnDestroy matches no entry and keeps 0x80.
    uint8_t bit = 0x80;
    for (uint8_t i = 0; i < 7; ++i)
        if (std::strcmp(hook, kMarked[i]) == 0) bit = static_cast<uint8_t>(1u << i);
    if (c->reportedFailures_ & bit) return;
    c->reportedFailures_ |= bit;
    Log::Error("{} of {} on '{}' failed: {}", hook, c->TypeName(), c->owner_ ? ObjectPath(*c->owner_) : std::string("?"), what);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->scene() || !owner_->activeInHierarchy()) {
        Log::Dev("routine not started: '{}' is inactive", owner_ ? owner_->name() : std::string("?"));
        return {};
    }
    return world().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    // A handle hosted by another component is ignored, so one component cannot stop another's
    // routine.
    if (World* w = World::CurrentOrNull(); w && w->routines().HostOf(handle) == Id()) w->routines().Stop(handle);
}

void Component::StopAllRoutines() {
    World* w = World::CurrentOrNull();
    // An empty lastRoutine_ means nothing is hosted, which spares the destructor a call to the
    // scheduler.
    if (!w || !lastRoutine_) return;
    w->routines().StopAll(*this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    World* w = World::CurrentOrNull();
    return w && w->routines().IsRunning(handle);
}

}  // namespace eng
