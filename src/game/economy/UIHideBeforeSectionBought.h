#pragma once
#include "engine/core/Component.h"
#include "game/economy/SectionType.h"
#include "game/foundation/Payload.h"

namespace slopeside {

// On an interface element: in the first resort the element is shown only once the section of
// `sectionType` is bought; in every later resort it is shown at once.
//
// What it depends on changes only when the sections are loaded, a section is bought or the
// resort is reset, so it re-checks on creation and on those events rather than on a timer;
// its listeners live from creation until destroyed, so a hidden element still updates.
class UIHideBeforeSpecificSectionBought : public eng::Component {
public:
    SectionType sectionType = SectionType::None;
    template <class V> void Reflect(V& v) { v("sectionType", sectionType); }

    void Awake() override;
    void OnDestroy() override;
    void Refresh();

private:
    void OnChanged(const Payload&) { Refresh(); }
};

}  // namespace slopeside
