/*
 * Runs a ski lesson as a set of cooperating coroutines that share one Lesson record. The pupil's
 * step drives the laps: it waits for a free teacher, rides the belt, waits at the top, then takes
 * both down the trail on one line. Side routines move the pupil, the teacher's ride and the
 * teacher's following, and they signal through the record's flags and routine handles. A guard
 * object undoes everything on any exit and sends the teacher home. The teacher counts as busy from
 * BeginLesson until EndLesson, which normally comes only when it has walked back to its post.
 */
#include "game/simulation/SkiSchool.h"

#include "game/simulation/ClientsController.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/economy/GlobalSettingsController.h"
#include "game/economy/SectionSkiSchool.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/NavMeshUtil.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside {

// -------------------------------------------------------------------------------- teacher

void TeacherAgent::Awake() {
    nav_ = GetComponent<eng::NavAgent>();
    if (!animator) animator = GetComponentInChildren<eng::Animator>(true);
    if (!agentItems) agentItems = GetComponentInChildren<AgentItems>(true);
    BasePosition = transform().position();
    BaseRotation = transform().eulerAngles();
}

void TeacherAgent::OnEnable() {
    // The ski school puts a teacher in front of its stand just before activating it: that is
    // its post.
    if (teaching_) return;
    // Runs on each activation, so a teacher that was moved while inactive takes the new spot as
    // its post. During a lesson the early return above keeps the old post, because the teacher may
    // then be standing anywhere on the slope.
    BasePosition = transform().position();
    BaseRotation = transform().eulerAngles();
}

void TeacherAgent::BeginLesson(ClientAgent* pupil) {
    TargetClientAgent = pupil;
    teaching_ = true;
}

void TeacherAgent::EndLesson() {
    TargetClientAgent.Reset();
    teaching_ = false;
}

void TeacherAgent::Update() {
    eng::NavAgent* nav = nav_.Get();
    if (!nav || !nav->isActiveAndEnabled()) return;
    // Path queries need an agent that is on the navigation mesh, so the walking flag keeps its
    // last value while the agent is off it.
    if (eng::Animator* a = animator.Get(); a && nav->isOnNavMesh()) {
        const bool walking = nav->remainingDistance() > nav->stoppingDistance;
        a->SetBool(isWalkingParamName, walking);
        // The cross-fade starts once per change of WalkStateType, and only while walking: a change
        // made while standing shows when the teacher next sets off. None plays no state but is
        // still recorded, so a later change back to the former state fades in again.
        if (walking && activeWalkStateType != WalkStateType) {
            const char* state = nullptr;
            switch (WalkStateType) {
                case TeacherWalkAnimationStateType::WalkDefault: state = "WalkDefault"; break;
                case TeacherWalkAnimationStateType::WalkWithSkisOnLegs: state = "WalkWithSkisOnLegs"; break;
                case TeacherWalkAnimationStateType::WalkWithSkisOnHands: state = "WalkWithSkisOnArm"; break;
                case TeacherWalkAnimationStateType::None: break;
            }
            if (state) a->CrossFade(state, GlobalSettingsController::Settings().animatorCrossFadeDuration);
            activeWalkStateType = WalkStateType;
        }
    }
    const eng::Vec3 v = nav->velocity();
    // A teacher that is practically still has no usable direction, so it keeps its facing. This
    // also leaves the final turn in GoBackToBase undisturbed.
    if (glm::dot(v, v) < 1e-10f) return;
    // Turns a share of the remaining angle each frame: at a frame time of 0.02 the factor is 0.2,
    // and from 0.1 upwards it is clamped to 1, so a slow frame snaps to the direction instead of
    // overshooting it.
    const float t = std::clamp(eng::Time::deltaTime() * 10.0f, 0.0f, 1.0f);
    transform().SetRotation(glm::slerp(transform().rotation(), SkiTrail::SkierRotation(v, 0.0f), t));
}

void TeacherAgent::SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType place) {
    if (AgentItems* items = agentItems.Get()) items->SetCurrentActiveItemPlace(place, AgentSkisItem::ItemGroupType::Skis);
}

eng::Routine TeacherAgent::GoBackToBase() {
    // The destructor runs when the coroutine's frame is destroyed, so the teacher is freed both
    // after the last turn and when the routine is stopped halfway. It holds a Ref because the
    // teacher itself may be gone by then.
    struct Release {
        eng::Ref<TeacherAgent> teacher;
        ~Release() {
            if (TeacherAgent* t = teacher.Get()) t->EndLesson();
        }
    } release{eng::Ref<TeacherAgent>(this)};
    const eng::Ref<eng::NavAgent> nav = nav_;
    if (nav) {
        if (!nav->enabled()) nav->SetEnabled(true);
        co_await NavMeshUtil::WaitForCompletePath(nav, BasePosition);
    }
    co_await eng::WaitTween(eng::Tweens::Rotate(gameObject(), BaseRotation, 0.2f));
}

// Goes from the ProgressableObjective on the same object to its ski school section, and asks that
// for the teacher belonging to this point. A found teacher is kept; a failed lookup leaves the
// reference empty, so the next call tries again. Returns null if any link is missing.
TeacherAgent* DynamicTeacherReference::GetTeacherAgent() {
    if (teacherAgent) return teacherAgent.Get();
    ProgressableObjective* point = GetComponent<ProgressableObjective>();
    auto* school = point ? dynamic_cast<SectionSkiSchool*>(point->ParentSectionBase()) : nullptr;
    eng::SceneObject* o = school ? school->GetTeacherByProgressableIndex(*point) : nullptr;
    teacherAgent = o ? o->GetComponent<TeacherAgent>() : nullptr;
    return teacherAgent.Get();
}

bool CheckTeacherReadyCondition::IsTrue() {
    // Without a teacher there is no lesson to give.
    DynamicTeacherReference* ref = dynamicTeacherReference.Get();
    const TeacherAgent* teacher = ref ? ref->GetTeacherAgent() : nullptr;
    return teacher && teacher->IsFree();
}

// --------------------------------------------------------------------------------- lesson

namespace {

using Lesson = LearnHowToSkiAction::Lesson;
using Place = AgentSkisItem::ItemPlaceType;
using Walk = ClientAgent::WalkAnimationStateType;

// On the flat a skier walks with skis on, a snowboarder carries its board.
void SetFlatWalk(ClientAgent& pupil, bool snowboard) {
    pupil.SetWalkStateType(snowboard ? Walk::WalkWithSkisOnHands : Walk::WalkWithSkisOnLegs);
    pupil.SetCurrentActiveItemPlace(snowboard ? Place::InHands : Place::OnLegs);
}

// Walks the pupil to `target`. A served client drops its path when its service ends, which
// usually happens during the lesson: a walk cut short that way sets out again (a few times at
// most, so a place the pupil cannot reach does not hold the lesson).
eng::Routine PupilWalkTo(eng::Ref<eng::NavAgent> nav, eng::Vec3 target) {
    // Arrival is measured against the nearest reachable position, not the raw target, which may
    // lie off the mesh. With a stopping distance of 0.1 and a radius of 0.3, ending within 0.4 of
    // it counts as there. After three tries the routine returns normally, so callers can't assume
    // the pupil arrived.
    for (int attempt = 0; attempt < 3 && nav; ++attempt) {
        co_await NavMeshUtil::WaitForCompletePath(nav, target);
        if (!nav) co_return;
        const eng::Vec3 goal = NavMeshUtil::GetClosestPosition(target, 4.0f * nav->height);
        if (glm::length(nav->transform().position() - goal) <= nav->stoppingDistance + nav->radius) co_return;
    }
}

// A point on the pupil's own forward axis: positive values lie ahead of it, negative ones behind.
// With the default distance of 0.5, passing -distance gives a spot half a unit behind its back.
eng::Vec3 InPupilFrame(const ClientAgent& pupil, float forward) {
    return pupil.transform().TransformPoint({0.0f, 0.0f, forward});
}

eng::Routine Follow(eng::Ref<TeacherAgent> teacher, eng::Ref<ClientAgent> pupil, eng::Ref<ProgressableObjective> point,
                    std::shared_ptr<Lesson> lesson, float distance) {
    for (;;) {
        if (!(point && point->IsBusy()) && lesson->isSequenceFinished) {
            if (ClientsController* clients = ClientsController::Instance()) ++clients->lessons;
            co_return;
        }
        // The target is worked out afresh on each pass, since the pupil keeps moving. The flag
        // lets the lesson suspend following without stopping this routine, which just idles in
        // half-second steps.
        if (lesson->isTeacherFollowActive && teacher && pupil)
            co_await NavMeshUtil::WaitForSetDestinationWithPathCompleteStatus(teacher->Agent(),
                                                                             InPupilFrame(*pupil, -distance));
        co_await eng::WaitForSeconds(0.5);
    }
}

// Up the belt, standing: the navigation agent is off for the ride.
eng::Routine RideBelt(eng::SceneObject& rider, eng::Ref<eng::NavAgent> nav, eng::Vec3 end) {
    // An enabled agent would compete with the tween for the rider's position. If the ride is
    // stopped before the last line, the agent stays off until LessonGuard turns it on again.
    if (nav) nav->SetEnabled(false);
    co_await eng::WaitTween(eng::Tweens::LookAt(rider, end, 0.2f));
    co_await eng::WaitTween(eng::Tweens::Move(rider, end, 5.0f).SetEase(eng::Ease::Linear));
    if (nav) nav->SetEnabled(true);
}

eng::Routine PupilRide(eng::Ref<ClientAgent> pupil, eng::Vec3 end, bool snowboard) {
    // A snowboarder stands sideways on its board, a skier stands still.
    pupil->SetUseSkiSlopeAnimation(snowboard);
    pupil->ResetWalkStateType();
    pupil->SetCurrentActiveItemPlace(Place::OnLegs);
    co_await RideBelt(pupil->gameObject(), pupil->Agent(), end);
    // The pupil can disappear during the ride, so it is checked again before its look is changed
    // back for the flat.
    if (!pupil) co_return;
    pupil->SetUseSkiSlopeAnimation(false);
    SetFlatWalk(*pupil, snowboard);
}

eng::Routine TeacherRide(eng::Ref<TeacherAgent> teacher, eng::Vec3 start, eng::Vec3 end) {
    const eng::Ref<eng::NavAgent> nav = teacher->Agent();
    // The teacher first walks to the foot of the belt, which is why its ride ends later than that
    // of the pupil, who is already there.
    co_await NavMeshUtil::WaitForCompletePath(nav, start);
    if (!teacher) co_return;
    co_await RideBelt(teacher->gameObject(), nav, end);
}

eng::Routine WaitAtTheTop(eng::Ref<ClientAgent> pupil, eng::Ref<eng::BoxCollider> area, std::shared_ptr<Lesson> lesson) {
    // Lowered until the pupil has reached its spot; the lesson waits for it to rise before
    // bringing the teacher over. Without an active area the pupil stays where it is and the flag
    // rises at once.
    lesson->isClientWaitingForTeacher = false;
    if (area && area->gameObject().activeInHierarchy()) {
        eng::Vec3 p = RandomUtil::GetRandomPointInBounds(area->bounds());
        // A random point in a box can be well above or below the ground, so the pupil's own height
        // replaces the random one.
        p.y = pupil->transform().position().y;
        co_await PupilWalkTo(pupil->Agent(), p);
    }
    lesson->isClientWaitingForTeacher = true;
}

eng::Routine Fall(eng::Ref<ClientAgent> pupil, eng::Ref<TeacherAgent> teacher, std::shared_ptr<Lesson> lesson,
                  eng::Ref<BehaviourAction> fallingDown, eng::Ref<BehaviourAction> standUp, float distance) {
    const SkiTrail::Handle own = lesson->clientPathProcess;
    const SkiTrail::Handle teacherDescent = lesson->teacherPathProcess;
    if (!own) co_return;
    const float at = RandomUtil::GetRandomValue(0.15f, 0.7f) * own->Length();
    auto reached = [own, at] { return own->IsOver() || own->Distance >= at; };
    // The predicate is passed by reference, so it must outlive the wait. It does, being a local in
    // this coroutine's frame; the waits in the lesson below rely on the same.
    co_await eng::WaitUntil(std::cref(reached));
    if (own->IsOver() || !pupil) co_return;
    own->IsPaused = true;
    ++lesson->falls;
    if (BehaviourAction* f = fallingDown.Get()) co_await f->Run(*pupil);
    if (!pupil) co_return;
    // The teacher's descent is held only after the falling action has finished. It has to be
    // paused before the walk to the pupil, or descent and walk would both be moving the teacher.
    if (teacherDescent) teacherDescent->IsPaused = true;
    if (teacher) co_await NavMeshUtil::WaitForCompletePath(teacher->Agent(), InPupilFrame(*pupil, distance));
    co_await eng::WaitForSeconds(2.0);
    // Puts the teacher's descent back in step with where it now stands: with the pupil stopped at
    // 12 and a distance of 0.5, it resumes from 12.5.
    if (teacherDescent) teacherDescent->Distance = own->Distance + distance;
    if (teacher)
        if (eng::NavAgent* nav = teacher->Agent(); nav && nav->isOnNavMesh()) nav->ClearPath();
    if (BehaviourAction* s = standUp.Get(); s && pupil) co_await s->Run(*pupil);
    // The teacher sets off half a second before the pupil, which opens the gap between them again.
    if (teacherDescent) teacherDescent->IsPaused = false;
    co_await eng::WaitForSeconds(0.5);
    own->IsPaused = false;
}

}  // namespace

// Ends a lesson however its routine ends: the routines of the lesson stop, both descents end,
// the pupil stands on its feet with its skis in its hands, and the teacher goes back to its
// post, where it becomes free.
struct LessonGuard {
    eng::Ref<LearnHowToSkiAction> step;
    eng::Ref<ClientAgent> pupil;
    eng::Ref<TeacherAgent> teacher;
    eng::Ref<SkiTrail> trail;
    std::shared_ptr<Lesson> lesson;

    // Order matters here. The routines are stopped and tweens killed before the agents are
    // switched on and the teacher is sent home; a Follow still running would keep giving the
    // teacher new destinations against its walk back. The Refs are tested because each object may
    // have gone before the lesson did.
    ~LessonGuard() {
        lesson->isTeacherFollowActive = false;
        if (SkiTrail* t = trail.Get()) {
            t->RemovePathProcess(lesson->teacherPathProcess);
            t->RemovePathProcess(lesson->clientPathProcess);
        }
        if (ClientAgent* p = pupil.Get()) {
            p->StopRoutine(lesson->pupilMove);
            eng::Tweens::Kill(p->gameObject());
            if (eng::NavAgent* nav = p->Agent(); nav && !nav->enabled()) nav->SetEnabled(true);
            p->SetUseSkiSlopeAnimation(false);
            p->SetWalkStateType(Walk::WalkWithSkisOnHands);
            p->SetCurrentActiveItemPlace(Place::InHands);
        }
        if (TeacherAgent* t = teacher.Get()) {
            t->StopRoutine(lesson->follow);
            t->StopRoutine(lesson->teacherRide);
            eng::Tweens::Kill(t->gameObject());
            if (eng::NavAgent* nav = t->Agent(); nav && !nav->enabled()) nav->SetEnabled(true);
            // GoBackToBase frees the teacher when it ends. If it can't be started, nothing else
            // would do so and the teacher would stay busy for good, hence the direct call.
            if (!t->StartRoutine(t->GoBackToBase())) t->EndLesson();
        }
        // Clears the step's record only if it is still this lesson's, so a newer lesson on the
        // same step keeps its own.
        if (LearnHowToSkiAction* s = step.Get(); s && s->lesson_ == lesson) s->lesson_.reset();
    }
};

eng::Routine LearnHowToSkiAction::GetActionEnumerator(ClientAgent& agent) {
    const eng::Ref<ClientAgent> pupil(&agent);
    const eng::Ref<LearnHowToSkiAction> self(this);
    // The settings are copied into locals because the step may be destroyed while this coroutine
    // is suspended; after a wait the code works from these copies.
    const eng::Ref<ProgressableObjective> point = progressableObjectiveToTrack;
    const eng::Ref<BeltLift> belt = beltLift;
    const eng::Ref<SkiTrail> trail = skiTrail;
    const eng::Ref<eng::BoxCollider> area = randomDestinationCollider;
    const eng::Ref<BehaviourAction> fall = fallingDown;
    const eng::Ref<BehaviourAction> stand = standUp;
    const float distance = teacherToClientDistance;
    const float chance = fallChance;
    TeacherAgent* found = dynamicTeacherReference ? dynamicTeacherReference->GetTeacherAgent() : nullptr;
    if (!found || !belt || !trail) {
        eng::Log::Warn("ski lesson without {}", !found ? "teacher" : !belt ? "belt" : "trail");
        co_await eng::NextFrame();
        co_return;
    }
    const eng::Ref<TeacherAgent> teacher(found);
    // A teacher still busy with the last pupil: this service goes without a lesson.
    auto teacherReady = [teacher, point] { return !teacher || teacher->IsFree() || !(point && point->IsBusy()); };
    if (!teacherReady()) co_await eng::WaitUntil(std::cref(teacherReady));
    // The wait also ends when the service is over or the teacher is gone, so the reason is checked
    // here. Leaving before the guard exists matters: a busy teacher belongs to another pupil's
    // lesson, which must not be torn down.
    if (!pupil || !teacher || !teacher->IsFree() || !self) co_return;

    auto lesson = eng::MakePooledShared<Lesson>();
    self->lesson_ = lesson;
    // Created before BeginLesson, so every exit from here on, including being stopped during a
    // wait, goes through its cleanup.
    LessonGuard guard{self, pupil, teacher, trail, lesson};
    teacher->BeginLesson(pupil.Get());
    lesson->follow = teacher->StartRoutine(Follow(teacher, pupil, point, lesson, distance));
    const bool snowboard = pupil->ItemGroupType == AgentSkisItem::ItemGroupType::Snowboard;

    for (;;) {
        // The flag is false on the first pass, so a lesson that has begun rides a lap even if the
        // service has already ended. Later the test comes only between laps, which is why a lap
        // under way is finished.
        if (!(point && point->IsBusy()) && lesson->isSequenceFinished) {
            if (ClientsController* clients = ClientsController::Instance()) ++clients->lessons;
            co_return;
        }
        if (!pupil || !teacher || !belt || !trail) co_return;
        lesson->isSequenceFinished = false;
        lesson->isTeacherFollowActive = true;
        lesson->fallThisLap = false;
        SetFlatWalk(*pupil, snowboard);
        teacher->WalkStateType = TeacherAgent::TeacherWalkAnimationStateType::WalkWithSkisOnLegs;
        teacher->SetCurrentActiveItemPlace(Place::OnLegs);
        pupil->SetUseSkiSlopeAnimation(false);
        co_await PupilWalkTo(pupil->Agent(), belt->UseLocator());
        if (!teacher || !belt || !trail) co_return;

        // Up the belt, the teacher after the pupil.
        lesson->pupilMove = pupil->StartRoutine(PupilRide(pupil, belt->EndLocator(), snowboard));
        // Following is switched off before the teacher's own ride starts; otherwise Follow would
        // call it away from the foot of the belt.
        lesson->isTeacherFollowActive = false;
        lesson->teacherRide = teacher->StartRoutine(TeacherRide(teacher, belt->UseLocator(), belt->EndLocator()));
        auto pupilUp = [pupil, lesson] { return !pupil || !pupil->IsRoutineRunning(lesson->pupilMove); };
        co_await eng::WaitUntil(std::cref(pupilUp));
        if (!teacher || !trail) co_return;
        // The pupil moves to its waiting spot while the teacher is still on the belt. The same
        // handle is reused, so the guard has just one pupil routine to stop.
        lesson->pupilMove = pupil->StartRoutine(WaitAtTheTop(pupil, area, lesson));
        auto teacherUp = [teacher, lesson] { return !teacher || !teacher->IsRoutineRunning(lesson->teacherRide); };
        co_await eng::WaitUntil(std::cref(teacherUp));
        if (!teacher || !trail) co_return;
        // With its ride over, the teacher trails the pupil until it stands still; then following
        // goes off again for one exact walk to the place behind it where the descent starts.
        lesson->isTeacherFollowActive = true;
        auto waiting = [lesson] { return lesson->isClientWaitingForTeacher; };
        co_await eng::WaitUntil(std::cref(waiting));
        lesson->isTeacherFollowActive = false;
        if (!teacher || !trail) co_return;
        co_await NavMeshUtil::WaitForCompletePath(teacher->Agent(), InPupilFrame(*pupil, -distance));
        if (!teacher || !trail) co_return;

        // Down the practice slope on one line, the teacher facing its pupil.
        eng::NavAgent* teacherNav = teacher->Agent();
        if (teacherNav && teacherNav->isOnNavMesh()) teacherNav->ClearPath();
        const eng::Vec3 start = teacher->transform().position();
        lesson->teacherPathProcess = trail->CreatePathProcess(start, teacherNav, true);
        co_await PupilWalkTo(pupil->Agent(), start);
        if (!trail) co_return;
        eng::NavAgent* pupilNav = pupil->Agent();
        if (pupilNav && pupilNav->isOnNavMesh()) pupilNav->ClearPath();
        lesson->clientPathProcess = trail->CreatePathProcess(pupil->transform().position(), pupilNav);
        // Fall sets the teacher's distance from the pupil's, which gives a spot just ahead only
        // when both are measured along the same line.
        trail->ShareLine(lesson->clientPathProcess, lesson->teacherPathProcess);
        pupil->SetCurrentActiveItemPlace(Place::OnLegs);
        pupil->SetUseSkiSlopeAnimation(snowboard);
        if (RandomUtil::GetRandomTrue(chance)) {
            lesson->fallThisLap = true;
            // Awaited in place, so the wait for both descents to end begins only once the pupil is
            // up and moving again, or has reached the end without falling.
            co_await Fall(pupil, teacher, lesson, fall, stand, distance);
        }
        auto down = [lesson] { return lesson->clientPathProcess->IsOver() && lesson->teacherPathProcess->IsOver(); };
        co_await eng::WaitUntil(std::cref(down));
        lesson->isSequenceFinished = true;
        ++lesson->laps;
    }
}

}  // namespace slopeside
