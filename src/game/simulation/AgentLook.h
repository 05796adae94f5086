#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Renderer.h"
#include "engine/core/Component.h"
#include "engine/core/InternedList.h"
#include "engine/core/Name.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

// The client's clothes: the everyday set, or bathing wear for the jacuzzi and the massages.
class ClientAgentClothes : public eng::Component {
public:
    enum class ClothesType { Base = 0, Naked = 1 };
    eng::Ref<eng::SceneObject> head;
    eng::PooledVector<eng::Ref<eng::SceneObject>> baseClothes;
    eng::PooledVector<eng::Ref<eng::SceneObject>> naked;
    ClothesType current = ClothesType::Base;

    template <class V> void Reflect(V& v) {
        v("head", head);
        v("baseClothes", baseClothes);
        v("naked", naked);
    }

    // Colours this client: one palette texture drawn for it, set on the renderers of the head and
    // of both clothes sets as their own "_BaseMap", so clients share materials but not colours.
    void Start() override;

    void SetCurrentClothesType(ClothesType type) {
        current = type;
        for (const auto& o : baseClothes)
            if (o) o->SetActive(type == ClothesType::Base);
        for (const auto& o : naked)
            if (o) o->SetActive(type == ClothesType::Naked);
    }
};

// Gives each client one look of skis and one of snowboard, drawn once from the authored meshes
// and put on every renderer of its kind (as the renderer's own mesh: the client's skis need no
// mesh slot beside their renderers); equipment handed out elsewhere copies that look.
class SkisAndSnowboardMeshReplaceComponent : public eng::Component {
public:
    eng::PooledVector<eng::Ref<eng::Renderer>> skisToReplace;
    eng::PooledVector<eng::Ref<eng::Renderer>> snowboardsToReplace;
    // Mesh ids, the lists held once for every client.
    eng::InternedList<eng::Name> randomSkisArray;
    eng::InternedList<eng::Name> randomSnowboardsArray;
    eng::Name RandomSkisMesh;
    eng::Name RandomSnowboardMesh;
    bool isSetted = false;

    template <class V> void Reflect(V& v) {
        v("skisToReplace", skisToReplace);
        v("snowboardsToReplace", snowboardsToReplace);
        v("randomSkisArray", randomSkisArray);
        v("randomSnowboardsArray", randomSnowboardsArray);
    }

    // Once per client.
    void SetRandom();
    const std::string& GetCurrentSkisMesh() {
        SetRandom();
        return RandomSkisMesh;
    }
    const std::string& GetCurrentSnowboardMesh() {
        SetRandom();
        return RandomSnowboardMesh;
    }
};

// Keeps an item on a bone of the character (a carried cup in the hand): found by name under the
// client when created, then followed each frame while the item is shown.
class BoneTracking : public eng::Component {
public:
    eng::Name boneName;
    eng::Ref<eng::SceneObject> bone;
    bool hasPositionTracking = true;
    bool hasRotationTracking = true;
    eng::Vec3 positionOffset{0.0f};
    eng::Vec3 rotationOffset{0.0f};  // degrees, applied after the bone's rotation

    template <class V> void Reflect(V& v) {
        v("boneName", boneName);
        v("bone", bone);
        v("hasPositionTracking", hasPositionTracking);
        v("hasRotationTracking", hasRotationTracking);
        v("positionOffset", positionOffset);
        v("rotationOffset", rotationOffset);
    }

    void Awake() override;
    void LateUpdate() override { Follow(); }
    void Follow();

private:
    // Writes the item's pose from the bone's.
    void Place(eng::Transform& t, const eng::Transform& bt) const;
    // What the last follow wrote from: the item's own stamp right after its writes (then the
    // newest of any transform), and the offsets and switches it used. While the item's chain
    // still ends in that stamp, the bone's chain holds nothing newer and the settings are the
    // same, a follow would write the same pose again: most clients carrying an item stand in
    // a queue.
    uint64_t followedAt_ = 0;
    eng::Vec3 followedPositionOffset_{0.0f};
    eng::Vec3 followedRotationOffset_{0.0f};
    const eng::SceneObject* followedBone_ = nullptr;
    bool followedPosition_ = false;
    bool followedRotation_ = false;
};

}  // namespace slopeside
