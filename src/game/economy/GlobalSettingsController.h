#pragma once
#include "game/economy/GlobalSettingsData.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// Gives every Part the game-wide tuning values of its authored asset.
class GlobalSettingsController : public MonoSingleton<GlobalSettingsController> {
public:
    const slopeside::GlobalSettingsData* data = nullptr;
    template <class V> void Reflect(V& v) { v("data", data); }

    const slopeside::GlobalSettingsData* GlobalSettingsData() const { return data; }

    // The loaded settings; in a scene without the controller (or without its asset) the
    // values are the asset's defaults.
    static const slopeside::GlobalSettingsData& Settings() {
        if (const GlobalSettingsController* c = Instance())
            if (c->data) return *c->data;
        static const slopeside::GlobalSettingsData defaults;
        return defaults;
    }
};

}  // namespace slopeside
