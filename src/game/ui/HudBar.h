#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace slopeside {

// A piece of the heads-up display (top bar, top row, bottom row, left and right columns): always
// there around the world, never a blocking view. Show and Hide switch its whole object.
class HudBar : public eng::Component {
public:
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
    bool IsVisible() const { return gameObject().activeInHierarchy(); }
    // The bar of this registered type name ("TopView") in the loaded scenes, shown or not.
    static HudBar* Find(const std::string& typeName);
    // The first bar of type T in the loaded scenes, shown or not.
    template <class T> static T* Find() {
        eng::World* w = eng::World::CurrentOrNull();
        return w ? w->FindFirst<T>(true) : nullptr;
    }
};

}  // namespace slopeside
