#include "game/simulation/SkiTrail.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/ObjectBlocks.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "game/foundation/RandomUtil.h"

namespace slopeside {

// ------------------------------------------------------------------------------- locators

eng::Vec3 LineLocator::P1() const { return p1 ? p1->transform().position() : transform().position(); }
eng::Vec3 LineLocator::P2() const { return p2 ? p2->transform().position() : transform().position(); }
eng::Vec3 LineLocator::RandomPoint() const { return RandomUtil::GetRandomPointBetweenVectors(P1(), P2()); }

void SkiTrailLineLocator::Awake() {
    LineLocators.clear();
    for (LineLocator* l : GetComponentsInChildren<LineLocator>(true)) LineLocators.emplace_back(l);
}

// ------------------------------------------------------------------------------- handlers

float SkiTrail::PathProcessHandler::Length() const {
    const SkiTrailPath* p = path.Get();
    return p ? p->curve.Length() : 0.0f;
}

bool SkiTrail::PathProcessHandler::IsCompleted() const { return completed_ || (path && Distance > Length()); }

bool SkiTrail::PathProcessHandler::IsOver() const { return !path || IsCompleted(); }

// ---------------------------------------------------------------------------------- trail

void SkiTrail::Awake() {
    skiTrailLineLocators.clear();
    for (SkiTrailLineLocator* s : GetComponentsInChildren<SkiTrailLineLocator>(true)) skiTrailLineLocators.emplace_back(s);
}

void SkiTrailPath::OnDestroy() {
    // Nothing reads a line once it is destroyed; a trail that is going itself keeps nothing.
    eng::SceneObject* parent = gameObject().parent();
    SkiTrail* trail = parent ? parent->GetComponent<SkiTrail>() : nullptr;
    if (trail && !parent->destroyRequested() && trail->spareCurves_.size() < SkiTrail::kMaxSpareCurves)
        trail->spareCurves_.push_back(std::move(curve));
}

void SkiTrail::OnDestroy() {
    // The lines are children of the trail and go with it; the handlers then read as over.
    pathProcesses.clear();
}

SkiTrail::Handle SkiTrail::CreatePathProcess(const eng::Vec3& from, eng::NavAgent* agent, bool reverseDirection) {
    eng::SceneObject& object = gameObject().CreateChild("path");
    object.transform().SetLocalPosition(eng::kVec3Zero);
    object.transform().SetLocalRotation(eng::kQuatIdentity);
    auto& path = object.AddComponent<SkiTrailPath>();

    if (!spareCurves_.empty()) {
        path.curve = std::move(spareCurves_.back());
        spareCurves_.pop_back();
    }
    const float chance = RandomUtil::GetRandomValue(0.5f, 1.0f);
    std::vector<eng::Vec3>& anchors = anchors_;
    anchors.assign(1, from);
    for (const auto& ref : skiTrailLineLocators) {
        const SkiTrailLineLocator* section = ref.Get();
        if (!section) continue;
        if (section->IsOptional() && !RandomUtil::GetRandomTrue(chance)) continue;
        if (section->LineLocators.empty()) continue;
        const LineLocator* line = RandomUtil::GetRandom(section->LineLocators).Get();
        if (line) anchors.push_back(line->RandomPoint());
    }
    // Lines are recycled: each one has room for the longest this trail draws, so that a
    // recycled one never grows.
    path.curve.Reserve(skiTrailLineLocators.size() + 1);
    path.curve.CopyAnchors(anchors, false);

    auto h = eng::MakePooledShared<PathProcessHandler>();
    h->path = &path;
    path.descents = 1;
    h->agent = agent;
    h->ReverseDirection = reverseDirection;
    pathProcesses.push_back(h);
    return h;
}

void SkiTrail::ShareLine(const Handle& handler, const Handle& other) {
    if (!handler || !other || handler == other || !other->path) return;
    SkiTrailPath* own = handler->path.Get();
    handler->path = other->path;
    if (std::find(pathProcesses.begin(), pathProcesses.end(), handler) == pathProcesses.end()) {
        // Not one of this trail's descents: it counts on neither line.
        if (own && own->descents == 0) world().Destroy(own->gameObject());
        return;
    }
    ++other->path->descents;
    // Nobody follows the line drawn for `handler` any more.
    if (own && --own->descents <= 0) world().Destroy(own->gameObject());
}

void SkiTrail::RemovePathProcess(const Handle& handler) {
    if (!handler) return;
    if (std::find(pathProcesses.begin(), pathProcesses.end(), handler) == pathProcesses.end()) return;
    Release(handler);
}

void SkiTrail::Release(const Handle& handler) {
    SkiTrailPath* line = handler->path.Get();
    const auto it = std::find(pathProcesses.begin(), pathProcesses.end(), handler);
    if (it == pathProcesses.end()) return;
    pathProcesses.erase(it);
    if (line && --line->descents <= 0) world().Destroy(line->gameObject());
}

void SkiTrail::Update() {
    const float dt = eng::Time::deltaTime();
    // Copied (into a buffer kept between frames): releasing a handler changes the list.
    running_.assign(pathProcesses.begin(), pathProcesses.end());
    for (const Handle& h : running_) {
        // A descent whose line or skier is gone has nothing left to move.
        if (!h->path || !h->agent) {
            Release(h);
            continue;
        }
        if (h->IsPaused) continue;
        Advance(*h, dt);
        if (h->IsCompleted()) {
            h->completed_ = true;
            Release(h);
        }
    }
    running_.clear();
}

void SkiTrail::Advance(PathProcessHandler& h, float dt) const {
    const eng::SmoothPath& curve = h.path->curve;
    eng::NavAgent& agent = *h.agent;
    h.Distance += dt * speed;
    // The line is located once for the point and the heading; each place keeps its own search
    // hint, as both move along the line frame after frame.
    eng::Vec3 target, heading;
    curve.PoseAtDistance(h.Distance, eng::SmoothPath::Ends::Clamp, target, heading, h.hint_);
    eng::Transform& t = agent.transform();
    if (agent.isActiveAndEnabled() && agent.isOnNavMesh())
        agent.Move(target - t.position());
    else
        t.SetPosition(target);  // without a mesh under it the skier is placed on its line

    const float sign = h.ReverseDirection ? -1.0f : 1.0f;
    const eng::Vec3 d1 = sign * heading;
    if (glm::dot(d1, d1) <= std::numeric_limits<float>::denorm_min()) return;
    const eng::Vec3 d2 = sign * curve.DirectionAtDistance(h.Distance * 1.1f, eng::SmoothPath::Ends::Clamp, h.aheadHint_);
    t.SetRotation(SkierRotation(d1, BankAngle(d1, d2)));
}

float SkiTrail::BankAngle(const eng::Vec3& d1, const eng::Vec3& d2) {
    const float lengths = glm::length(d1) * glm::length(d2);
    if (lengths < 1e-15f) return 0.0f;
    const float cosine = std::clamp(glm::dot(d1, d2) / lengths, -1.0f, 1.0f);
    float angle = glm::degrees(std::acos(cosine));
    if (glm::dot(glm::cross(d1, d2), eng::kVec3Up) < 0.0f) angle = -angle;
    return std::clamp(angle, -kMaxBankDegrees, kMaxBankDegrees);
}

eng::Quat SkiTrail::SkierRotation(const eng::Vec3& direction, float bankDegrees) {
    const eng::Vec3 forward = glm::normalize(direction);
    // Straight up or down the look has no yaw; any up that is not along it will do.
    const eng::Vec3 up = std::abs(glm::dot(forward, eng::kVec3Up)) > 0.9999f ? eng::kVec3Forward : eng::kVec3Up;
    const eng::Quat look = glm::quatLookAtLH(forward, up);
    return look * glm::angleAxis(glm::radians(-bankDegrees), eng::kVec3Forward);
}

}  // namespace slopeside
