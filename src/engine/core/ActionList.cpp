/*
 * Keeps one process-wide table from action name to function and runs authored calls against it.
 * Names must be registered before content is read, because ActionCall::Reflect fails on a name the
 * table lacks. Invoke looks each name up again when it runs, so a later registration under the
 * same name takes effect.
 */
#include "engine/core/ActionList.h"

#include <map>

#include "engine/core/Log.h"

namespace eng {
namespace {

std::map<std::string, ActionRegistry::Fn>& Registry() {
    static std::map<std::string, ActionRegistry::Fn> registry{
        {"SceneObject.Activate", [](SceneObject& o) { o.SetActive(true); }},
        {"SceneObject.Deactivate", [](SceneObject& o) { o.SetActive(false); }},
    };
    return registry;
}

}  // namespace

void ActionRegistry::Register(const std::string& name, Fn fn) { Registry()[name] = std::move(fn); }

bool ActionRegistry::Has(const std::string& name) { return Registry().count(name) != 0; }

const ActionRegistry::Fn* ActionRegistry::Find(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

void ActionRegistry::Missing(const SceneObject& o, const std::string& name) {
    Log::Dev("action {}: object '{}' has no such component", name, o.name());
}

void Invoke(const ActionList& actions) {
    for (const ActionCall& call : actions) {
        SceneObject* target = call.target.Get();
        if (!target) {
            Log::Dev("action {}: its target no longer exists", call.method);
            continue;
        }
        // A name without an entry is passed over with no log line, unlike a lost target.
        if (const ActionRegistry::Fn* fn = ActionRegistry::Find(call.method)) (*fn)(*target);
    }
}

}  // namespace eng
