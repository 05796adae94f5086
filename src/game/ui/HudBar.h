#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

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
};

}  // namespace slopeside
