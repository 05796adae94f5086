#pragma once
#include <vector>

#include "game/economy/SectionUniversal.h"

namespace slopeside {

class ProgressableObjective;

// The ski school: a universal section whose stands each have a teacher (entry i belongs to
// stand i). A teacher is placed in front of its stand's queue when the stand comes into use.
class SectionSkiSchool : public SectionUniversal {
public:
    std::vector<eng::Ref<eng::SceneObject>> teacherAgents;

    template <class V> void Reflect(V& v) {
        SectionUniversal::Reflect(v);
        v("teacherAgents", teacherAgents);
    }

    void Awake() override;
    void SetActiveStandsCount() override;
    // The teacher of the service point's stand, or none past the end of the list.
    eng::SceneObject* GetTeacherByProgressableIndex(const ProgressableObjective& point) const;
};

}  // namespace slopeside
