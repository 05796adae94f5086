/*
 * Checks that an agent's carried items behave alike whether AgentItems holds them as child objects
 * or as plain data lists. Two builders give one holder of each form with the same contents, and
 * each gets a dish table of its own. A repeatable random sequence of calls goes to both, and after
 * each step what they show is compared. The first difference ends the test, since later steps
 * would start from unlike states.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/simulation/AgentItems.h"

using namespace slopeside;

namespace {

using Type = AgentItem::ItemType;
using Place = AgentSkisItem::ItemPlaceType;
using Group = AgentSkisItem::ItemGroupType;

// A table's tray with two dish groups of one dish each.
PartialItems& MakeTableTray(eng::World& world, const std::string& name) {
    auto& tray = world.CreateObject(name);
    auto& parts = tray.AddComponent<PartialItems>();
    for (int g = 1; g <= 2; ++g) {
        PartialItems::PartialItem p;
        p.type = static_cast<PartialItemGroup>(g);
        // The test reads this dish as partialItems[g].itemObject[0], so group 1 has to stay at
        // index 0 and group 2 at index 1.
        p.itemObject = {&tray.CreateChild("Dish")};
        parts.partialItems.push_back(p);
    }
    return parts;
}

// A tray with two dish groups and a cup, and skis and a board in the hands and on the legs:
// as objects on one holder, as data on the other.
AgentItems& MakeObjectHolder(eng::World& world) {
    auto& root = world.CreateObject("Objects");
    auto& items = root.AddComponent<AgentItems>();
    auto& trayObject = root.CreateChild("Tray");
    auto& parts = trayObject.AddComponent<PartialItems>();
    for (int g = 1; g <= 2; ++g) {
        PartialItems::PartialItem p;
        p.type = static_cast<PartialItemGroup>(g);
        p.itemObject = {&trayObject.CreateChild("Dish")};
        parts.partialItems.push_back(p);
    }
    auto& tray = trayObject.AddComponent<AgentItem>();
    tray.type = Type::RestaurantTray;
    tray.partialItems = &parts;
    auto& cup = root.CreateChild("Cup").AddComponent<AgentItem>();
    cup.type = Type::Cup;
    items.items = {&tray, &cup};
    // The nested loops give four entries: skis in the hands, skis on the legs, board in the hands,
    // board on the legs. MakeDataHolder walks the same loops, so both holders list the same pairs
    // in the same order.
    for (Group group : {Group::Skis, Group::Snowboard})
        for (Place place : {Place::InHands, Place::OnLegs}) {
            auto& s = root.CreateChild("Skis").AddComponent<AgentSkisItem>();
            s.type = place;
            s.groupType = group;
            items.skisItems.emplace_back(&s);
        }
    return items;
}

AgentItems& MakeDataHolder(eng::World& world) {
    auto& items = world.CreateObject("Data").AddComponent<AgentItems>();
    items.carries = eng::InternedList<Type>::Of({Type::RestaurantTray, Type::Cup});
    items.parts = eng::InternedList<AgentItems::Part>::Of(
        {{Type::RestaurantTray, PartialItemGroup::Group1}, {Type::RestaurantTray, PartialItemGroup::Group2}});
    std::vector<AgentItems::SkisModel> models;
    for (Group group : {Group::Skis, Group::Snowboard})
        for (Place place : {Place::InHands, Place::OnLegs}) models.push_back({place, group});
    items.skisModels = eng::InternedList<AgentItems::SkisModel>::Of(models);
    return items;
}

TEST(AgentItemsTest, ItemsHeldAsDataShowWhatTheSameItemsAsObjectsShow) {
    eng::World world;
    AgentItems& objects = MakeObjectHolder(world);
    AgentItems& data = MakeDataHolder(world);
    PartialItems& objectsTable = MakeTableTray(world, "TableA");
    PartialItems& dataTable = MakeTableTray(world, "TableB");
    for (AgentItems* h : {&objects, &data}) {
        // The same calls clear both holders first, so the comparison does not hang on how each
        // form looks straight after it is built.
        h->SetCurrentActiveItem(Type::None);
        h->SetCurrentActiveItemPlace(Place::None, Group::Skis);
        h->SetAllPartialItemGroupsDisabled(Type::RestaurantTray);
    }
    // mt19937 yields the same numbers on every standard library, and the plain remainder keeps it
    // so where a distribution could differ; a failing step therefore comes back in each run.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 2000; ++step) {
        // Kinds the holders carry (the tray most) and ones they do not, groups present and absent.
        constexpr Type kTypes[] = {Type::None, Type::Cup, Type::RestaurantTray, Type::RestaurantTray, Type::Candy};
        const Type type = kTypes[pick(5)];
        const auto group = static_cast<PartialItemGroup>(pick(4));
        const int op = pick(5);
        SCOPED_TRACE(testing::Message() << "step " << step << ", call " << op << ", type " << static_cast<int>(type)
                                        << ", group " << static_cast<int>(group));
        for (AgentItems* h : {&objects, &data}) {
            switch (op) {
                case 0: h->SetCurrentActiveItem(type); break;
                case 1: h->SetPartialItemGroupActive(type, group, step % 3 != 0); break;
                case 2: h->SetAllPartialItemGroupsDisabled(type); break;
                // Place and group come from the step number: step 4 gives place 1 and group 1,
                // step 5 gives place 2 and group 1, and the six pairs repeat every six steps.
                case 3: h->SetCurrentActiveItemPlace(static_cast<Place>(step % 3), static_cast<Group>(step / 3 % 2)); break;
                // Each holder copies to its own table; with a shared one, the second copy could
                // cover up a difference in the first.
                default: h->CopyLastItemPartsTo(h == &objects ? objectsTable : dataTable); break;
            }
        }
        ASSERT_EQ(objects.ShownItem(), data.ShownItem());
        ASSERT_EQ(objects.ShownSkis().placeType, data.ShownSkis().placeType);
        // With no skis shown the group has no visible effect, so the two forms may differ in it.
        if (objects.ShownSkis().placeType != Place::None) {
            ASSERT_EQ(objects.ShownSkis().groupType, data.ShownSkis().groupType);
        }
        // 11 kinds by 7 groups, 77 answers a step, reach past the kinds and groups that the calls
        // use, so a part shown under the wrong pair is caught too.
        for (int t = 0; t <= 10; ++t)
            for (int g = 0; g <= 6; ++g)
                ASSERT_EQ(objects.PartShown(static_cast<Type>(t), static_cast<PartialItemGroup>(g)),
                          data.PartShown(static_cast<Type>(t), static_cast<PartialItemGroup>(g)))
                    << "type " << t << ", group " << g;
        for (size_t g = 0; g < 2; ++g)
            ASSERT_EQ(objectsTable.partialItems[g].itemObject[0]->activeSelf(), dataTable.partialItems[g].itemObject[0]->activeSelf())
                << "table dish " << g;
    }
}

}  // namespace
