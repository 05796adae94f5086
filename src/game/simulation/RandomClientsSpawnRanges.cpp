/*
 * Moves a client to a random navigation mesh point in one of the level's spawn ranges and gives it
 * that range's floor.
 */
#include "game/simulation/RandomClientsSpawnRanges.h"

#include "engine/nav/NavMesh.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/ClientAgent.h"

namespace slopeside {

void RandomClientsSpawnRanges::SetAgentRandomPosition(ClientAgent& agent) {
    RandomClientsSpawnRange* range = RandomUtil::GetRandom(spawnRanges).Get();
    if (!range) return;
    const eng::BoxCollider* box = range->GetComponent<eng::BoxCollider>();
    const eng::Bounds bounds = box ? box->bounds() : eng::Bounds{range->transform().position(), eng::Vec3(0.0f)};
    const eng::Vec3 p = RandomUtil::GetRandomPointInBounds(bounds);
    const eng::NavMesh* mesh = eng::NavMesh::Active();
    const auto onMesh = mesh ? mesh->NearestPoint(p) : std::nullopt;
    // This comes before the first change to the client: when no mesh point is found, both its
    // floor and its place stay as they were.
    if (!onMesh) return;
    agent.SetCurrentFloorType(range->floorType);
    if (eng::NavAgent* nav = agent.Agent()) nav->Warp(*onMesh);
}

}  // namespace slopeside
