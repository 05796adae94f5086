#include "game/simulation/AgentLook.h"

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

void BoneTracking::Follow() {
    const eng::SceneObject* b = bone.Get();
    if (!b) return;
    eng::Transform& t = transform();
    if (hasPositionTracking) {
        t.SetPosition(b->transform().position());
        t.SetLocalPosition(t.localPosition() + positionOffset);
    }
    if (hasRotationTracking) t.SetRotation(b->transform().rotation() * eng::QuatFromEulerDegrees(rotationOffset));
}

}  // namespace slopeside
