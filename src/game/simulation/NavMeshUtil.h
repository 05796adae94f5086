#pragma once
#include "engine/math/Math.h"
#include "engine/nav/NavAgent.h"
#include "engine/routine/Routine.h"

namespace slopeside {

// The waits every moving step uses: head for a point until a complete path exists, and walk
// there until arrived and stopped.
struct NavMeshUtil {
    // The nearest mesh point within the radius, or `from` itself when there is none.
    static eng::Vec3 GetClosestPosition(const eng::Vec3& from, float samplePositionRadius);
    // On the mesh, no path pending, within the stopping distance, and no path or not moving.
    static bool IsAgentPathComplete(const eng::NavAgent& agent);
    static bool IsDistanceLessThan(const eng::NavAgent& agent, float distance);
    // These routines take the agent by handle: they end when it is gone.
    static eng::Routine WaitForSetDestinationWithPathCompleteStatus(eng::Ref<eng::NavAgent> agent, eng::Vec3 target);
    static eng::Routine WaitForAgentPathComplete(eng::Ref<eng::NavAgent> agent);
    static eng::Routine WaitForCompletePath(eng::Ref<eng::NavAgent> agent, eng::Vec3 target);
};

}  // namespace slopeside
