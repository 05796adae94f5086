#pragma once
#include "engine/core/Component.h"
#include "game/economy/SectionType.h"
#include "game/foundation/Payload.h"

namespace slopeside {

// Shows or hides its own object with the bought state of a section kind, when the level has
// started and whenever a section is bought. It listens from creation until destroyed, so it
// also reacts while its object is hidden.
class EnableDisableWithSection : public eng::Component {
public:
    enum class EnableType { EnableWhenBought = 0, EnableWhenNotBought = 1, DisableWhenBought = 2 };
    EnableType enableType = EnableType::EnableWhenBought;
    SectionType sectionType = SectionType::None;

    template <class V> void Reflect(V& v) {
        v("enableType", enableType);
        v("sectionType", sectionType);
    }

    void Awake() override;
    void OnDestroy() override;
    void Refresh();

private:
    void OnChanged(const Payload&) { Refresh(); }
};

}  // namespace slopeside
