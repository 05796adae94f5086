#pragma once
#include <string>
#include <vector>

#include "engine/anim/MeshFilter.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

// The client's clothes: the everyday set, or bathing wear for the jacuzzi and the massages.
class ClientAgentClothes : public eng::Component {
public:
    enum class ClothesType { Base = 0, Naked = 1 };
    eng::Ref<eng::SceneObject> head;
    std::vector<eng::Ref<eng::SceneObject>> baseClothes;
    std::vector<eng::Ref<eng::SceneObject>> naked;
    ClothesType current = ClothesType::Base;

    template <class V> void Reflect(V& v) {
        v("head", head);
        v("baseClothes", baseClothes);
        v("naked", naked);
    }

    void SetCurrentClothesType(ClothesType type) {
        current = type;
        for (const auto& o : baseClothes)
            if (o) o->SetActive(type == ClothesType::Base);
        for (const auto& o : naked)
            if (o) o->SetActive(type == ClothesType::Naked);
    }
};

// Gives each client one look of skis and one of snowboard, drawn once from the authored meshes
// and put on every holder of its kind; equipment handed out elsewhere copies that look.
class SkisAndSnowboardMeshReplaceComponent : public eng::Component {
public:
    std::vector<eng::Ref<eng::MeshFilter>> skisToReplace;
    std::vector<eng::Ref<eng::MeshFilter>> snowboardsToReplace;
    std::vector<std::string> randomSkisArray;
    std::vector<std::string> randomSnowboardsArray;
    std::string RandomSkisMesh;
    std::string RandomSnowboardMesh;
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

}  // namespace slopeside
