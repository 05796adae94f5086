#pragma once
#include "engine/content/JsonReader.h"
#include "engine/core/Component.h"
#include "game/foundation/IClickable.h"

namespace slopeside {

// A tappable world object that is neither a section, the parking nor a snow cannon: the
// office (opens the build panel) or the slalom.
class ClickableObjective : public eng::Component, public IClickable {
public:
    enum class ObjectiveType { None = 0, Office = 1, Slalom = 2 };
    ObjectiveType type = ObjectiveType::None;
    template <class V> void Reflect(V& v) { v("objectiveType", type); }
};

}  // namespace slopeside

template <>
struct eng::EnumNames<slopeside::ClickableObjective::ObjectiveType> {
    static constexpr bool defined = true;
    using T = slopeside::ClickableObjective::ObjectiveType;
    static constexpr std::pair<const char*, T> values[] = {{"None", T::None}, {"Office", T::Office}, {"Slalom", T::Slalom}};
};
