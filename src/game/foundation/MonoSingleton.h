#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace slopeside {

// Base of every controller that exists once. Instance returns the current world's cached
// controller while its object exists, else the first T found on an active object of that
// world's loaded scenes or process-lifetime set (cached in that world), or nullptr when there
// is none. It never creates one. "None" is remembered until the objects change, so asking for
// a controller that a scene does not have (the economy asks for several every frame) costs no
// search. The cache lives in the world: two worlds in one process never see each other's.
template <class T>
class MonoSingleton : public eng::Component {
public:
    static T* Instance() {
        eng::World* w = eng::World::CurrentOrNull();
        // The last answer stands while the same world asks, no component came or went since
        // and the controller found is still alive (checked by id: a component destroyed while
        // no world is current changes no version).
        const uint64_t version = eng::World::structureVersion();
        if (w == lastWorld_ && version == lastVersion_ && (!last_ || eng::Object::Resolve(lastId_) == lastObject_))
            return last_;
        T* found = Lookup(w, version);
        lastWorld_ = w;
        lastVersion_ = version;
        last_ = found;
        lastObject_ = found;
        lastId_ = found ? lastObject_->Id() : eng::ObjectId{};
        return found;
    }

private:
    static T* Lookup(eng::World* w, uint64_t version) {
        if (!w) return nullptr;
        eng::World::CachedLookup& cache = w->LookupFor<T>();
        if (auto* cached = static_cast<T*>(eng::Object::Resolve(cache.found))) return cached;
        if (cache.absentAtVersion == version) return nullptr;
        T* found = w->FindFirstActive<T>();
        cache.found = found ? static_cast<const eng::Object*>(found)->Id() : eng::ObjectId{};
        cache.absentAtVersion = found ? 0 : version;
        return found;
    }
    inline static eng::World* lastWorld_ = nullptr;
    inline static uint64_t lastVersion_ = 0;
    inline static T* last_ = nullptr;
    inline static const eng::Object* lastObject_ = nullptr;
    inline static eng::ObjectId lastId_;
};

}  // namespace slopeside
