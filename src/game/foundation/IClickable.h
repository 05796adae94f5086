#pragma once
#include "engine/core/Component.h"

namespace slopeside {

// Marks components of world objects that react to a tap: sections, the parking, snow cannons
// and clickable objectives. A tap finds the first one on the hit object or its parents.
class IClickable {
public:
    virtual ~IClickable() = default;
};

// A tappable world object that is not a section (the office, the slalom course).
class ClickableObjective : public eng::Component, public IClickable {
public:
    enum class ObjectiveType { None = 0, Office = 1, Slalom = 2 };
    ObjectiveType type = ObjectiveType::None;

    // Authored as "objectiveType": "type" names the component in content.
    template <class V> void Reflect(V& v) { v("objectiveType", type); }
};

}  // namespace slopeside
