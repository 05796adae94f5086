/*
 * Looks a HUD bar up by scanning the current world's bars; no world or no match gives null.
 */
#include "game/ui/HudBar.h"

#include "engine/core/World.h"

namespace slopeside {

HudBar* HudBar::Find(const std::string& typeName) {
    eng::World* w = eng::World::CurrentOrNull();
    if (!w) return nullptr;
    for (HudBar* b : w->FindAll<HudBar>(true))
        if (b->TypeName() == typeName) return b;
    return nullptr;
}

}  // namespace slopeside
