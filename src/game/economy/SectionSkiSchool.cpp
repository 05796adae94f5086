/*
 * Ties the teachers to the stands in use, on top of what a universal section does. Awake hides all
 * teachers; the override of SetActiveStandsCount then places and shows them as stands open, since
 * the base class calls it on buying, building the level object and upgrading stands.
 */
#include "game/economy/SectionSkiSchool.h"

#include <glm/gtc/quaternion.hpp>

#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

void SectionSkiSchool::Awake() {
    // Teachers must start inactive, because SetActiveStandsCount skips an active one and would
    // never place it.
    for (const auto& t : teacherAgents)
        if (eng::SceneObject* o = t.Get()) o->SetActive(false);
}

void SectionSkiSchool::SetActiveStandsCount() {
    SectionUniversal::SetActiveStandsCount();
    // Stops at the shorter list, so a stand without a teacher, or a teacher without a stand, is
    // passed over.
    for (size_t i = 0; i < ProgressableObjectives.size() && i < teacherAgents.size(); ++i) {
        eng::SceneObject* teacher = teacherAgents[i].Get();
        const ProgressableObjective* point = ProgressableObjectives[i].Get();
        if (!teacher || !point || teacher->activeInHierarchy()) continue;  // an active teacher stays where it is
        if (const eng::SceneObject* locator = point->queueLocator.Get()) {
            // One unit in front of the queue's head, facing the queue.
            const eng::Transform& lt = locator->transform();
            const eng::Vec3 forward = lt.TransformDirection(eng::kVec3Forward);
            teacher->transform().SetPositionAndRotation(lt.TransformPoint(eng::kVec3Forward),
                                                        glm::quatLookAtLH(-forward, eng::kVec3Up));
        }
        // At StandsLevel 2 teachers 0 and 1 appear; later ones are positioned but stay hidden.
        teacher->SetActive(static_cast<long long>(i) < StandsLevel);
    }
}

eng::SceneObject* SectionSkiSchool::GetTeacherByProgressableIndex(const ProgressableObjective& point) const {
    if (point.StandIndex < 0 || static_cast<size_t>(point.StandIndex) >= teacherAgents.size()) return nullptr;
    return teacherAgents[static_cast<size_t>(point.StandIndex)].Get();
}

}  // namespace slopeside
