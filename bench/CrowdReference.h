#pragma once
#include <cstddef>
#include <vector>

#include "engine/math/Math.h"

class dtCrowd;

namespace eng {
class NavMesh;
}

// Detour's crowd alone on a mesh, as the reference the game's own agents are measured against:
// `count` agents start at points of `pool` and walk to other points of it; an agent that
// arrives (or whose target fails) gets the next one.
class CrowdReference {
public:
    CrowdReference(const eng::NavMesh& mesh, const std::vector<eng::Vec3>& pool, int count, float radius, bool avoidance);
    ~CrowdReference();
    CrowdReference(const CrowdReference&) = delete;
    CrowdReference& operator=(const CrowdReference&) = delete;

    // One frame: new goals for the arrived agents, then one crowd update of `dt` seconds.
    void Frame(float dt);

private:
    struct Goal {
        unsigned int ref = 0;
        eng::Vec3 p{0.0f};
    };
    void Send(int agent);

    dtCrowd* crowd_ = nullptr;
    std::vector<Goal> goals_;
    std::vector<size_t> goalOf_;
    size_t next_ = 0;
    int count_ = 0;
};
