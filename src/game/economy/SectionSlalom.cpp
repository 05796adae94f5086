/*
 * Places the course from the section's non-profit template, then finds its timer among the
 * children; without a template both references keep their earlier values.
 */
#include "game/economy/SectionSlalom.h"

#include "engine/core/Log.h"
#include "game/economy/SlalomTimerObject.h"

namespace slopeside {

void SectionSlalom::CreateLevelObject() {
    const eng::Template* t = data ? data->GetNonProfitTemplate() : nullptr;
    if (!t) {
        eng::Log::Dev("slalom '{}': no course template", name());
        return;
    }
    CurrentLevelObject = &InstantiateInPlace(*t);
    SlalomTimer = GetComponentInChildren<SlalomTimerObject>(true);
}

}  // namespace slopeside
