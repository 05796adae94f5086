#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "game/economy/SectionType.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

class ClientAgent;

// A box of the level where restored clients may appear, on its floor.
class RandomClientsSpawnRange : public eng::Component {
public:
    FloorType floorType = FloorType::Zero;
    template <class V> void Reflect(V& v) { v("floorType", floorType); }
};

// The spawn ranges of the level.
class RandomClientsSpawnRanges : public MonoSingleton<RandomClientsSpawnRanges> {
public:
    std::vector<eng::Ref<RandomClientsSpawnRange>> spawnRanges;
    template <class V> void Reflect(V& v) { v("spawnRanges", spawnRanges); }
    // A random point of a random range, moved onto the mesh; the client takes its floor.
    void SetAgentRandomPosition(ClientAgent& agent);
};

}  // namespace slopeside
