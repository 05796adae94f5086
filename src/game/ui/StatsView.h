/*
 * Declares the statistics panel, its rows and its resort-wide bars. StatsView creates the rows,
 * hands each its section and decides when they refresh, while a StatsViewItemBar finds the panel
 * above it and updates itself. The Reflect templates name the fields to a visitor, so widgets can
 * be assigned from outside the code. Sections and widgets are held through references that may be
 * empty, and the code tests them before use.
 */
#pragma once
#include <vector>

#include "engine/core/Template.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/Payload.h"
#include "game/ui/BaseView.h"

namespace slopeside {

class SectionBase;

// One bought section's figures in the statistics panel: level, earnings per minute, profit
// per client and, for universal sections, customers per minute.
class StatsViewItem : public eng::Component {
public:
    enum class InfoContainerType { None = 0, LessProfitable = 1, BestDepartment = 2, NeedsAttention = 3, GoodProfits = 4 };

    eng::Ref<eng::Text> title, valueText, profitsText, customersCapacityText, levelText;
    eng::Ref<eng::Image> icon;
    eng::Ref<eng::SceneObject> lessProfitableContainer, bestDepartmentContainer, needsAttentionContainer, goodProfitsContainer;

    // The strings are the keys by which the visitor knows the fields. A new field needs a line
    // here, and a changed key no longer matches data written with the old one.
    template <class V> void Reflect(V& v) {
        v("title", title);
        v("valueText", valueText);
        v("profitsText", profitsText);
        v("customersCapacityText", customersCapacityText);
        v("levelText", levelText);
        v("icon", icon);
        v("lessProfitableContainer", lessProfitableContainer);
        v("bestDepartmentContainer", bestDepartmentContainer);
        v("needsAttentionContainer", needsAttentionContainer);
        v("goodProfitsContainer", goodProfitsContainer);
    }

    // Stores the section and nothing more; the texts follow at the next Refresh.
    void Set(SectionBase* section) { section_ = section; }
    SectionBase* Section() const { return section_.Get(); }
    // The row shows exactly while its section is owned.
    void Refresh();
    // Shows one marker, or none for None. The choice lasts until the next Refresh of a bought
    // section, which clears the markers again.
    void SetInfoContainer(InfoContainerType type);

private:
    eng::Ref<SectionBase> section_;
};

// The statistics panel: a row per bought section and five resort-wide bars.
class StatsView : public BaseView {
public:
    // Not owned by the panel. Without it CreateRows makes no rows.
    const eng::Template* rowTemplate = nullptr;
    eng::Ref<eng::SceneObject> content;
    eng::Ref<eng::Button> closeButton, officeButton;

    template <class V> void Reflect(V& v) {
        BaseView::Reflect(v);
        // The one field marked as required: content falls back to the panel itself, and a missing
        // button is skipped.
        v.Required("rowTemplate", rowTemplate);
        v("content", content);
        v("closeButton", closeButton);
        v("officeButton", officeButton);
    }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnBeforeShowing() override;

    // Includes the hidden rows of sections not bought yet, so its size is not the number of rows
    // on screen.
    const std::vector<eng::Ref<StatsViewItem>>& Items() const { return items_; }
    void RefreshRows();

private:
    // Drops the existing rows first, so running it twice leaves no duplicates.
    void CreateRows(const Payload&);
    void OnGameReseted(const Payload&);
    std::vector<eng::Ref<StatsViewItem>> items_;
    int closeListener_ = 0, officeListener_ = 0;
};

// A resort-wide figure of the statistics panel, with a bar coloured for the two occupancies.
class StatsViewItemBar : public eng::Component {
public:
    // Picks both the title and the figure of a bar. None writes neither.
    enum class StatsBarType { None = 0, GainsPerCustomer = 1, CustomersBuying = 2, CustomerCapacity = 3, ParkingUsage = 4, ParkEntranceOccupancy = 5 };

    StatsBarType statsBarType = StatsBarType::None;
    eng::Ref<eng::Text> titleText, valueText;
    eng::Ref<eng::Image> bar;
    // Starting colours as red, green, blue and alpha; reflected data can replace them.
    eng::Vec4 colorBlue{0.29f, 0.62f, 0.96f, 1.0f};
    eng::Vec4 colorOrange{0.97f, 0.6f, 0.2f, 1.0f};
    eng::Vec4 colorRed{0.9f, 0.22f, 0.2f, 1.0f};

    template <class V> void Reflect(V& v) {
        v("statsBarType", statsBarType);
        v("titleText", titleText);
        v("valueText", valueText);
        v("bar", bar);
        v("colorBlue", colorBlue);
        v("colorOrange", colorOrange);
        v("colorRed", colorRed);
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    // Writes the figure (and the colour) now.
    void Refresh();

private:
    // Looked up once in Awake, so a bar moved to another panel later would still follow the first.
    eng::Ref<StatsView> statsView_;
};

}  // namespace slopeside

namespace eng {
// Pairs each bar type with its name, which lets statsBarType be handled by name. A value added to
// the enum needs an entry here as well.
template <>
struct EnumNames<slopeside::StatsViewItemBar::StatsBarType> {
    static constexpr bool defined = true;
    using T = slopeside::StatsViewItemBar::StatsBarType;
    static constexpr std::pair<const char*, T> values[] = {
        {"None", T::None}, {"GainsPerCustomer", T::GainsPerCustomer}, {"CustomersBuying", T::CustomersBuying},
        {"CustomerCapacity", T::CustomerCapacity}, {"ParkingUsage", T::ParkingUsage},
        {"ParkEntranceOccupancy", T::ParkEntranceOccupancy},
    };
};
}  // namespace eng
