/*
 * Checks three furniture behaviours in small worlds built in code. The jacuzzi case takes a
 * section through its stands levels and compares the layout with a table after each one. The seat
 * case marks points busy and draws from what is left. The door case moves named bodies in and out
 * of a trigger zone and counts the open and close actions. Event listeners and registered actions
 * live outside the world, so the door case clears the listeners before and after its run.
 */
#include <gtest/gtest.h>

#include "../economy/EconomyFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/economy/SectionUniversal.h"
#include "game/simulation/DoorCollider.h"
#include "game/simulation/Furniture.h"

using namespace slopeside;

namespace {

class FurnitureTest : public economy_test::EconomyTest {};

TEST_F(FurnitureTest, JacuzziRowGrowsCentredWithItsStands) {
    auto& jacuzzi = AddSection<SectionUniversal>(cat.Universal(SectionType::Jacuzzi, 10, 5, 3, true));
    Load();
    auto& root = world.CreateObject("Jacuzzi");
    auto& places = root.CreateChild("Places");
    for (int i = 0; i < 3; ++i) places.CreateChild("Place" + std::to_string(i));
    auto& row = places.AddComponent<JacuzziLocatorsHorizontalGroup>();
    row.spacing = 2.0f;
    auto& basin = root.AddComponent<JacuzziModularGroup>();
    basin.firstObject = &root.CreateChild("First");
    basin.lastObject = &root.CreateChild("Last");
    for (int i = 0; i < 3; ++i) {
        auto& piece = root.CreateChild("Piece" + std::to_string(i));
        // The pieces start at z = 4 so that the expected z of 0 proves the layout wrote it, while
        // the height of 0.25 has to survive.
        piece.transform().SetLocalPosition({0, 0.25f, 4});
        basin.insideObjects.emplace_back(&piece);
    }
    int updates = 0;
    int tag = 0;
    EventsController::RegisterListener(JacuzziModularGroupEvent::Updated, Listener(&tag, [&](const Payload&) { ++updates; }));
    // The first counted update has to come from this one step. No other step follows, so the later
    // layouts must be finished inside the upgrade call itself.
    world.Step(1.0f / 60.0f);
    struct Expect {
        std::vector<float> pieces;  // x of the active pieces
        float first, last;
        std::vector<float> places;
    };
    // Pieces stand one unit apart around x = 1, with the end objects one unit beyond the outer
    // pieces: two stands give 0.5 and 1.5, with ends at -0.5 and 2.5. The places use the spacing
    // of 2 around x = 0, so two stands give -1 and 1.
    const Expect layouts[] = {
        {{1.0f}, 0.0f, 2.0f, {0.0f}},
        {{0.5f, 1.5f}, -0.5f, 2.5f, {-1.0f, 1.0f}},
        {{0.0f, 1.0f, 2.0f}, -1.0f, 3.0f, {-2.0f, 0.0f, 2.0f}},
    };
    for (size_t stands = 1; stands <= 3; ++stands) {
        SCOPED_TRACE(testing::Message() << stands << " stands");
        if (stands > 1) {
            ASSERT_TRUE(sections->UpgradeStandsLevel(jacuzzi));
        }
        const Expect& e = layouts[stands - 1];
        // One update for each layout: an upgrade that announced itself twice, or not at all, fails
        // here.
        EXPECT_EQ(updates, static_cast<int>(stands));
        for (size_t i = 0; i < 3; ++i) {
            eng::SceneObject& piece = *basin.insideObjects[i];
            ASSERT_EQ(piece.activeSelf(), i < stands);
            if (i < stands) {
                EXPECT_EQ(piece.transform().localPosition(), eng::Vec3(e.pieces[i], 0.25f, 0.0f));
            }
            ASSERT_EQ(places.GetChild(i)->activeSelf(), i < stands);
            if (i < stands) {
                EXPECT_EQ(places.GetChild(i)->transform().localPosition(), eng::Vec3(e.places[i], 0, 0));
            }
        }
        EXPECT_EQ(basin.firstObject->transform().localPosition(), eng::Vec3(e.first, 0, 0));
        EXPECT_EQ(basin.lastObject->transform().localPosition(), eng::Vec3(e.last, 0, 0));
    }
}

TEST(RestaurantTableTest, FreeSeatsAreDrawnAmongTheFreeOnes) {
    eng::World world;
    auto& table = world.CreateObject("Table").AddComponent<RestaurantTable>();
    table.points.resize(3);
    table.points[0].IsBusy = table.points[2].IsBusy = true;
    // A draw over all three points would pass ten times in a row only by a chance of 1 in 59049.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table.GetRandomFreePoint(), &table.points[1]);
    table.points[1].IsBusy = true;
    EXPECT_FALSE(table.HasFreeAnyPlace());
    EXPECT_EQ(table.GetRandomFreePoint(), nullptr);
}

// ----------------------------------------------------------------------------- the door

TEST(DoorColliderTest, CountsClientsAndPlaysOnlyWhenTheZoneFillsOrEmpties) {
    EventsController::ClearForTesting();
    eng::Time::Reset();
    // Static, so that the lambdas below can count without capturing. They outlive the test body
    // and are therefore zeroed by hand for a repeated run.
    static int enters = 0, exits = 0;
    enters = exits = 0;
    eng::ActionRegistry::Register("DoorTest.Open", [](eng::SceneObject&) { ++enters; });
    eng::ActionRegistry::Register("DoorTest.Close", [](eng::SceneObject&) { ++exits; });
    eng::World world;
    eng::Physics::Install(world);
    auto& doorObject = world.CreateObject("Door");
    auto& zone = doorObject.AddComponent<eng::BoxCollider>();
    zone.SetTrigger(true);
    zone.SetSize({2, 2, 2});
    auto& door = doorObject.AddComponent<DoorCollider>();
    door.onTriggerEnter = {{&doorObject, "DoorTest.Open"}};
    door.onTriggerExit = {{&doorObject, "DoorTest.Close"}};
    // The bodies differ in nothing but their name, so only the name can tell a client from the
    // crate. They start at x = 10, well clear of the zone around the door.
    auto body = [&](const std::string& name) -> eng::SceneObject& {
        auto& o = world.CreateObject(name);
        o.transform().SetPosition({10, 0, 0});
        o.AddComponent<eng::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        return o;
    };
    eng::SceneObject& a = body("Client(Clone)");
    eng::SceneObject& b = body("Client_2");
    eng::SceneObject& crate = body("Crate");
    // The world has to run after the position is set, so that the trigger events of the move
    // arrive before the checks.
    const auto at = [&](eng::SceneObject& o, float x) {
        o.transform().SetPosition({x, 0, 0});
        world.RunFor(0.1);
    };
    struct Move {
        eng::SceneObject* who;
        float x;
        // Running totals since the start of the table, not the change made by one move.
        int enters, exits;
        bool inside;
    };
    const Move moves[] = {
        {&a, 0, 1, 0, true},       // the first client opens
        {&b, 0, 1, 0, true},       // a second one changes nothing
        {&crate, 0, 1, 0, true},   // not a client
        {&a, 10, 1, 0, true},      // one is still inside
        {&crate, 10, 1, 0, true},  // a leaving crate does not close
        {&b, 10, 1, 1, false},     // the last one closes
        {&crate, 0, 1, 1, false},
        {&crate, 10, 1, 1, false},  // empty and leaving: nothing again
        {&a, 0, 2, 1, true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.who->name() << " to x " << m.x);
        at(*m.who, m.x);
        EXPECT_EQ(enters, m.enters);
        EXPECT_EQ(exits, m.exits);
        EXPECT_EQ(door.AnyClientInsideCollider(), m.inside);
    }
    // A client destroyed inside has left.
    world.Destroy(a);
    // The last row left one client inside. Destroying it empties the zone, so the close action has
    // to run once more and take the total from 1 to 2.
    world.RunFor(0.1);
    EXPECT_FALSE(door.AnyClientInsideCollider());
    EXPECT_TRUE(door.collidersList.empty());
    EXPECT_EQ(exits, 2);
    EventsController::ClearForTesting();
}

}  // namespace
