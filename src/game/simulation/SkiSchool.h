#pragma once
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "game/simulation/AgentItems.h"
#include "game/simulation/BehaviourAction.h"
#include "game/simulation/SkiTrail.h"

namespace slopeside {

class ClientAgent;
class ProgressableObjective;

// A conveyor belt up the practice slope, from `useLocator` (bottom) to `endLocator` (top).
class BeltLift : public eng::Component {
public:
    eng::Ref<eng::SceneObject> useLocator;
    eng::Ref<eng::SceneObject> endLocator;
    template <class V> void Reflect(V& v) {
        v("useLocator", useLocator);
        v("endLocator", endLocator);
    }
    eng::Vec3 UseLocator() const { return useLocator ? useLocator->transform().position() : transform().position(); }
    eng::Vec3 EndLocator() const { return endLocator ? endLocator->transform().position() : transform().position(); }
};

// A ski teacher at its post in front of a ski school stand. It has a pupil from the start of a
// lesson until it is back at its post.
class TeacherAgent : public eng::Component {
public:
    enum class TeacherWalkAnimationStateType { None = 0, WalkDefault = 1, WalkWithSkisOnLegs = 2, WalkWithSkisOnHands = 3 };

    eng::Ref<AgentItems> agentItems;
    eng::Ref<eng::Animator> animator;
    template <class V> void Reflect(V& v) {
        v("agentItems", agentItems);
        v("animator", animator);
    }

    eng::Vec3 BasePosition{0.0f};
    eng::Vec3 BaseRotation{0.0f};  // Euler degrees
    eng::Ref<ClientAgent> TargetClientAgent;
    TeacherWalkAnimationStateType WalkStateType = TeacherWalkAnimationStateType::None;
    TeacherWalkAnimationStateType activeWalkStateType = TeacherWalkAnimationStateType::None;
    std::string isWalkingParamName = "IsWalking";

    eng::NavAgent* Agent() const { return nav_.Get(); }
    // No lesson: the last pupil's lesson is over and the teacher is back at its post (a pupil
    // that is gone does not free the teacher before that).
    bool IsFree() const { return !teaching_; }
    void BeginLesson(ClientAgent* pupil);
    void EndLesson();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    // Shows the teacher's skis at that place (a teacher always has skis).
    void SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType place);
    // Walks back to the post, turns to its facing there and is free again. Freed also when the
    // walk is cut short.
    eng::Routine GoBackToBase();

private:
    eng::Ref<eng::NavAgent> nav_;
    bool teaching_ = false;
};

// The teacher of the ski school stand this point serves.
class DynamicTeacherReference : public BehaviourAction {
public:
    eng::Ref<TeacherAgent> teacherAgent;  // looked up (and kept) when not set
    template <class V> void Reflect(V& v) { v("teacherAgent", teacherAgent); }
    TeacherAgent* GetTeacherAgent();
};

// The stand's teacher is free: the previous lesson is over and the teacher is back at its post.
class CheckTeacherReadyCondition : public Condition {
public:
    eng::Ref<DynamicTeacherReference> dynamicTeacherReference;
    template <class V> void Reflect(V& v) { v("dynamicTeacherReference", dynamicTeacherReference); }
    bool IsTrue() override;
};

// A ski lesson: laps with the stand's teacher, up the belt and down the practice slope behind
// the teacher, for as long as the tracked point's service runs; the last lap always ends. On
// half of the laps the pupil falls once and the teacher helps it up. However the lesson ends
// (also when it is stopped), the pupil gets its skis in its hands and the teacher walks back
// to its post and is then free.
class LearnHowToSkiAction : public BehaviourAction {
public:
    eng::Ref<ProgressableObjective> progressableObjectiveToTrack;
    eng::Ref<DynamicTeacherReference> dynamicTeacherReference;
    eng::Ref<BeltLift> beltLift;
    eng::Ref<SkiTrail> skiTrail;
    eng::Ref<eng::BoxCollider> randomDestinationCollider;
    eng::Ref<BehaviourAction> fallingDown;  // played on the pupil
    eng::Ref<BehaviourAction> standUp;
    float teacherToClientDistance = 0.5f;
    float fallChance = 0.5f;
    template <class V> void Reflect(V& v) {
        v("progressableObjectiveToTrack", progressableObjectiveToTrack);
        v("dynamicTeacherReference", dynamicTeacherReference);
        v("beltLift", beltLift);
        v("skiTrail", skiTrail);
        v("randomDestinationCollider", randomDestinationCollider);
        v("fallingDown", fallingDown);
        v("standUp", standUp);
        v("teacherToClientDistance", teacherToClientDistance);
        v("fallChance", fallChance);
    }

    // The state of the running lesson, shared by its routines.
    struct Lesson {
        bool isTeacherFollowActive = false;
        bool isClientWaitingForTeacher = false;
        bool isSequenceFinished = false;
        SkiTrail::Handle teacherPathProcess;
        SkiTrail::Handle clientPathProcess;
        int laps = 0;   // laps completed
        int falls = 0;  // falls so far
        bool fallThisLap = false;
        eng::RoutineHandle follow;
        eng::RoutineHandle teacherRide;
        eng::RoutineHandle pupilMove;
    };
    // The lesson running on this step, or none.
    const Lesson* CurrentLesson() const { return lesson_.get(); }

    eng::Routine GetActionEnumerator(ClientAgent& agent) override;

private:
    friend struct LessonGuard;
    std::shared_ptr<Lesson> lesson_;
};

}  // namespace slopeside
