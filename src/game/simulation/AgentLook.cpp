#include "game/simulation/AgentLook.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/anim/Renderer.h"
#include "engine/core/Transform.h"
#include "game/foundation/RandomUtil.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"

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

void ClientAgentClothes::Start() {
    const ClientsController* clients = ClientsController::Instance();
    if (!clients) return;
    const std::string& texture = clients->GetRandomPaletteTexture();
    if (texture.empty()) return;
    static const std::string kProperty = "_BaseMap";
    const auto paint = [&texture](eng::SceneObject* o) {
        if (o) o->ForEachComponentInChildren<eng::Renderer>([&texture](eng::Renderer& r) { r.SetTexture(kProperty, texture); }, true);
    };
    paint(head.Get());
    for (const auto& o : baseClothes) paint(o.Get());
    for (const auto& o : naked) paint(o.Get());
}

namespace {
// The last object named `name` under `root`, depth first.
eng::SceneObject* LastNamed(eng::SceneObject& root, const std::string& name) {
    eng::SceneObject* found = root.name() == name ? &root : nullptr;
    for (const auto& ch : root.children())
        if (eng::SceneObject* f = LastNamed(*ch, name)) found = f;
    return found;
}
}  // namespace

void BoneTracking::Awake() {
    const eng::SceneObject* b = bone.Get();
    if (!b || b->name() != boneName) {
        // The client that carries the item, else the item's own root.
        eng::SceneObject* root = &gameObject();
        if (ClientAgent* client = GetComponentInParent<ClientAgent>(true)) root = &client->gameObject();
        else
            while (root->parent()) root = root->parent();
        if (eng::SceneObject* f = boneName.empty() ? nullptr : LastNamed(*root, boneName)) bone = f;
    }
    Follow();
}

namespace {
// The turn of a rotation offset, kept for the few offsets items use (by their exact bits):
// every tracking item applies its offset every frame.
eng::Quat OffsetRotation(const eng::Vec3& degrees) {
    struct Kept {
        std::array<uint32_t, 3> bits;
        eng::Quat turn;
    };
    static thread_local std::array<Kept, 8> kept;
    static thread_local size_t count = 0, next = 0;
    const std::array<uint32_t, 3> bits{std::bit_cast<uint32_t>(degrees.x), std::bit_cast<uint32_t>(degrees.y),
                                       std::bit_cast<uint32_t>(degrees.z)};
    for (size_t i = 0; i < count; ++i)
        if (kept[i].bits == bits) return kept[i].turn;
    Kept& k = count < kept.size() ? kept[count++] : kept[next++ % kept.size()];
    k = {bits, eng::QuatFromEulerDegrees(degrees)};
    return k.turn;
}

bool SameBits(const eng::Vec3& a, const eng::Vec3& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
}  // namespace

void BoneTracking::Follow() {
    const eng::SceneObject* b = bone.Get();
    if (!b) return;
    eng::Transform& t = transform();
    const eng::Transform& bt = b->transform();
    // Every change of a local pose (or of a parent) takes a newer stamp than any before it: the
    // item's chain still ending in the stamp of its own last write, and nothing in the bone's
    // chain newer than it, mean that no pose either side has changed since.
    if (followedAt_ != 0 && b == followedBone_ && t.worldStamp() == followedAt_ && bt.worldStamp() < followedAt_ &&
        followedPosition_ == hasPositionTracking && followedRotation_ == hasRotationTracking &&
        SameBits(followedPositionOffset_, positionOffset) && SameBits(followedRotationOffset_, rotationOffset))
        return;
    Place(t, bt);
    // Without a write the stamp is not the item's own: nothing to skip by.
    followedAt_ = hasPositionTracking || hasRotationTracking ? t.stamp() : 0;
    followedBone_ = b;
    followedPosition_ = hasPositionTracking;
    followedRotation_ = hasRotationTracking;
    followedPositionOffset_ = positionOffset;
    followedRotationOffset_ = rotationOffset;
}

void BoneTracking::Place(eng::Transform& t, const eng::Transform& bt) const {
    const eng::Transform* p = t.parent();
    if (!p) {
        if (hasPositionTracking) t.SetLocalPosition(bt.position() + positionOffset);
        if (hasRotationTracking) t.SetLocalRotation(bt.rotation() * OffsetRotation(rotationOffset));
        return;
    }
    // The bone's pose in the parent's space, as SetPosition and SetRotation would put it there,
    // with the parent's rotation looked up once for both; the offset is added before the
    // position is written (one write).
    const eng::Quat toParent = glm::inverse(p->rotation());
    if (hasPositionTracking) {
        const eng::Vec3 at = bt.position();
        const eng::Vec3 s = p->lossyScale();
        const eng::Vec3 local = s.x == 0.0f || s.y == 0.0f || s.z == 0.0f ? p->InverseTransformPoint(at)
                                                                          : (toParent * (at - p->position())) / s;
        t.SetLocalPosition(local + positionOffset);
    }
    if (hasRotationTracking) t.SetLocalRotation(glm::normalize(toParent * (bt.rotation() * OffsetRotation(rotationOffset))));
}

}  // namespace slopeside
