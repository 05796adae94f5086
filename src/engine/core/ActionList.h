#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace eng {

// Methods that content may call by name ("Type.Method"), each run on a target object. Game
// types register theirs at start-up; "SceneObject.Activate" and "SceneObject.Deactivate" are
// always there.
class ActionRegistry {
public:
    using Fn = std::function<void(SceneObject&)>;
    static void Register(const std::string& name, Fn fn);
    // A method without arguments of the first component of type T on the target.
    template <class T>
    static void RegisterMethod(const std::string& typeName, const std::string& method, void (T::*fn)()) {
        Register(typeName + "." + method, [fn, typeName, method](SceneObject& o) {
            if (T* c = o.GetComponent<T>()) (c->*fn)();
            else Missing(o, typeName + "." + method);
        });
    }
    static bool Has(const std::string& name);
    static const Fn* Find(const std::string& name);

private:
    static void Missing(const SceneObject& o, const std::string& name);
};

// One authored call: a registered method run on a target object.
struct ActionCall {
    Ref<SceneObject> target;
    std::string method;

    template <class V> void Reflect(V& v) {
        v.Required("target", target);
        v.Required("method", method);
        if (!ActionRegistry::Has(method)) v.Fail(v.PointerOf("method"), "unknown action '" + method + "'");
    }
};

// An authored list of calls, invoked as a whole in list order.
using ActionList = std::vector<ActionCall>;

// Runs every call of the list; a call whose target is gone is skipped (development log).
void Invoke(const ActionList& actions);

}  // namespace eng
