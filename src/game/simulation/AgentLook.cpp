#include "game/simulation/AgentLook.h"

#include "game/foundation/RandomUtil.h"

namespace slopeside {

void SkisAndSnowboardMeshReplaceComponent::SetRandom() {
    if (isSetted) return;
    isSetted = true;
    RandomSkisMesh = RandomUtil::GetRandom(randomSkisArray);
    RandomSnowboardMesh = RandomUtil::GetRandom(randomSnowboardsArray);
    for (const auto& h : skisToReplace)
        if (h && !RandomSkisMesh.empty()) h->mesh = RandomSkisMesh;
    for (const auto& h : snowboardsToReplace)
        if (h && !RandomSnowboardMesh.empty()) h->mesh = RandomSnowboardMesh;
}

}  // namespace slopeside
