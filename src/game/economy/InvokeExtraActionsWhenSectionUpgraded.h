#pragma once
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/foundation/Payload.h"

namespace slopeside {

class ProgressableObjective;

// On a service point: runs its authored actions when it starts and whenever a section of its
// own section's kind is upgraded while the point is in the scene (furniture that follows the
// levels, for instance).
class InvokeExtraActionsWhenSectionUpgraded : public eng::Component {
public:
    bool invokeOnStart = true;
    eng::ActionList onUpgraded;

    template <class V> void Reflect(V& v) {
        v("invokeOnStart", invokeOnStart);
        v("onUpgraded", onUpgraded);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Start() override;

private:
    void OnSectionUpgraded(const Payload& p);
    eng::Ref<ProgressableObjective> thisProgressable_;
    bool listening_ = false;
};

}  // namespace slopeside
