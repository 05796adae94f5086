#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace slopeside {

// Base of every controller that exists once. Instance returns the cached controller while its
// object exists, else the first T found on an active object of the loaded scenes or the
// process-lifetime set (cached), or nullptr when there is none. It never creates one.
// "None" is remembered until the world's objects change, so asking for a controller that a
// scene does not have (the economy asks for several every frame) costs no search.
template <class T>
class MonoSingleton : public eng::Component {
public:
    static T* Instance() {
        if (T* cached = instance_.Get()) return cached;
        const uint64_t version = eng::World::structureVersion();
        if (absentAtVersion_ == version) return nullptr;
        eng::World* w = eng::World::CurrentOrNull();
        T* found = w ? w->FindFirstActive<T>() : nullptr;
        instance_ = found;
        absentAtVersion_ = found ? 0 : version;
        return found;
    }

private:
    inline static eng::Ref<T> instance_;
    inline static uint64_t absentAtVersion_ = 0;
};

}  // namespace slopeside
