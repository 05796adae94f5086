/*
 * Covers components that react to a section without being one: objects shown or hidden by its
 * bought state, an activator switching lists of objects, actions run on upgrades, and a button
 * hidden until a purchase. Most tests create the section and the linked object first, call Load,
 * then buy or upgrade through the sections controller and look at the object's active state. The
 * activator and the action list reader need no section and are driven directly.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "engine/core/ActionList.h"
#include "game/economy/EnableDisableActivator.h"
#include "game/economy/EnableDisableWithSection.h"
#include "game/economy/InvokeExtraActionsWhenSectionUpgraded.h"
#include "game/economy/SectionUniversal.h"
#include "game/economy/UIHideBeforeSectionBought.h"
#include "game/foundation/LevelController.h"

using namespace economy_test;

namespace {

class SectionLinkedComponentsTest : public EconomyTest {
protected:
    SectionUniversal& Bar(bool boughtOnStart = false) {
        return AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 10, 10, 3, boughtOnStart));
    }
};

TEST_F(SectionLinkedComponentsTest, EnableDisableWithSectionFollowsTheBoughtState) {
    auto& bar = Bar();
    // The second and third types expect the same values because a world object starts out active.
    // They differ in that the third can only switch an object off.
    struct Case {
        EnableDisableWithSection::EnableType type;
        bool beforeBuying, afterBuying;
    } cases[] = {
        {EnableDisableWithSection::EnableType::EnableWhenBought, false, true},
        {EnableDisableWithSection::EnableType::EnableWhenNotBought, true, false},
        {EnableDisableWithSection::EnableType::DisableWhenBought, true, false},  // never shown by it
    };
    std::vector<eng::SceneObject*> objects;
    for (const auto& k : cases) {
        auto& o = world.CreateObject("Linked");
        auto& c = o.AddComponent<EnableDisableWithSection>();
        c.enableType = k.type;
        c.sectionType = SectionType::Bar;
        objects.push_back(&o);
    }
    Load();
    // This second event follows Load, so the sections already have their bought state when the
    // linked objects are checked.
    EventsController::TriggerEvent(SceneEvent::PostEverythingLoaded);
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->activeSelf(), cases[i].beforeBuying) << i;
    ASSERT_TRUE(sections->BuySection(bar));
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->activeSelf(), cases[i].afterBuying) << i;
}

TEST_F(SectionLinkedComponentsTest, EnableDisableActivatorSwitchesItsListsUnlessSuppressed) {
    // The lists are filled while the tree is still outside the world, because the activator
    // already acts when Adopt creates it: it moves the gate and hides it.
    auto tree = std::make_unique<eng::SceneObject>("Place");
    eng::SceneObject& gate = tree->CreateChild("Gate");
    eng::SceneObject& sign = tree->CreateChild("Sign");
    sign.SetActive(false);
    auto& activator = tree->AddComponent<EnableDisableActivator>();
    activator.objectsToDisable = {&gate};
    activator.objectsToEnable = {&sign};
    eng::SceneObject& place = world.Adopt(std::move(tree), nullptr);
    EXPECT_EQ(gate.parent(), nullptr);  // moved to the scene's root when created
    EXPECT_FALSE(gate.activeSelf());    // enabled: hides the gate
    place.SetActive(false);
    // activeInHierarchy also needs active parents, so this would fail if the sign were still a
    // child of the hidden place.
    EXPECT_TRUE(sign.activeInHierarchy());  // disabled: shows the sign, which no longer follows its old parent
    activator.IsActive = false;
    place.SetActive(true);
    gate.SetActive(true);
    place.SetActive(false);
    EXPECT_TRUE(gate.activeSelf());  // suppressed both ways
}

TEST_F(SectionLinkedComponentsTest, ExtraActionsRunOnStartAndOnUpgradesOfTheSameKind) {
    int calls = 0;
    // The registered action holds a reference to the local counter, so this name must not be
    // invoked after the test has ended.
    eng::ActionRegistry::Register("Test.Count", [&calls](eng::SceneObject&) { ++calls; });
    auto& counter = world.CreateObject("Counter");
    // The component sits on a stand inside the level object, so it comes into being when the
    // section creates that object. Its action targets the separate counter object, which has to
    // outlive it.
    auto point = std::make_unique<eng::FunctionTemplate>("Bar_Lv1", [&counter](eng::SceneObject& root) {
        auto& stand = root.CreateChild("Stand");
        stand.AddComponent<ProgressableObjective>();
        stand.AddComponent<InvokeExtraActionsWhenSectionUpgraded>().onUpgraded = {{&counter, "Test.Count"}};
    });
    auto& profit = cat.Profit(1, 1, 10, 1.1, {{1, 1}, {5, 2}});
    // The milestone keeps a plain pointer, so the catalogue adopts the template to keep it alive.
    // Only the level 1 object is replaced; the bar's profit level never reaches 5 here.
    profit.bonusDatas[0].sceneTemplates = {cat.Adopt(std::move(point))};
    auto& bar = AddSection<SectionUniversal>(cat.Section(SectionType::Bar, {&profit, &cat.Processing(5), &cat.Stands(3)}, true));
    auto& automat = AddSection<SectionUniversal>(cat.Universal(SectionType::Automat, 10, 10, 3, true));
    Load();
    // One frame is needed because the first call comes from the component's start, not from Load.
    world.Step(1.0f / 60);
    EXPECT_EQ(calls, 1);  // when it starts
    ASSERT_TRUE(sections->UpgradeProcessingLevel(bar));
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(sections->UpgradeProfitsLevel(automat));  // another kind: nothing
    EXPECT_EQ(calls, 2);
    bar.ProgressableObjectives[0]->gameObject().SetActive(false);
    ASSERT_TRUE(sections->UpgradeProcessingLevel(bar));  // its point is not in the scene: nothing
    EXPECT_EQ(calls, 2);
}

TEST_F(SectionLinkedComponentsTest, ActionListsNameTheirMethodsInContent) {
    const std::string file = "templates/t.json";
    std::vector<eng::JsonReader::Deferred> deferred;
    eng::ActionCall call;
    const eng::Json j = {{"target", "door"}, {"method", "Nothing.Here"}};
    eng::JsonReader reader(file, j, "/components/0/onUpgraded/0", deferred);
    try {
        call.Reflect(reader);
        FAIL() << "an unknown method was accepted";
    } catch (const eng::ContentError& e) {
        // The error has to point at the method entry itself, which is the reader's own path with
        // the member name appended, so that an author can find it in the content.
        EXPECT_EQ(e.pointer(), "/components/0/onUpgraded/0/method");
    }
}

TEST_F(SectionLinkedComponentsTest, UiElementWaitsForItsSectionOnlyInTheFirstResort) {
    auto& bar = Bar();
    auto& levels = world.CreateObject("Levels").AddComponent<LevelController>();
    // Index 0 is the first resort. It is set before Load so that the element sees it when it
    // decides whether to hide.
    levels.CurrentLevelDataIndex = 0;
    auto& element = world.CreateObject("Button");
    element.AddComponent<UIHideBeforeSpecificSectionBought>().sectionType = SectionType::Bar;
    Load();
    EXPECT_FALSE(element.activeSelf());
    ASSERT_TRUE(sections->BuySection(bar));
    EXPECT_TRUE(element.activeSelf());  // updated while it was hidden

    // Resetting the sections first takes the purchase away, so the button can be visible at the
    // end only because of the resort index. The index changes before the event, since the element
    // decides again when the event arrives.
    sections->ResetSections();
    levels.CurrentLevelDataIndex = 1;  // the next resort: shown at once, whatever is bought
    EventsController::TriggerEvent(GameControllerEvent::GameReseted);
    EXPECT_FALSE(bar.IsBought);
    EXPECT_TRUE(element.activeSelf());
}

}  // namespace
