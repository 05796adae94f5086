/*
 * Pins down how the event bus behaves: who is called, in what order, and what happens when
 * listeners come, go, raise or throw during a dispatch. The bus is shared by the whole process, so
 * the fixture empties it before and after each test; otherwise it would keep pointers to owners
 * that lived on a test's stack. Most checks compare a list of recorded calls with the expected
 * one, since order matters as much as who was called. A long random run compares the bus with a
 * plain list, and one test raises from a component's Update to see how the world deals with a
 * failing listener.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/World.h"
#include "game/foundation/Events.h"
#include "game/foundation/EventsController.h"

using namespace slopeside;

namespace {

// Both enumerations have an A of value 0 on purpose, so only the type can tell the two events
// apart.
enum class TestEvent { A = 0, B = 1 };
enum class OtherEvent { A = 0 };

// A listener owner that records calls, with two distinct handlers.
struct Recorder {
    // Not owned: the log has to outlive the recorder.
    std::vector<std::string>* log;
    std::string name;
    void OnOne(const Payload&) { log->push_back(name + ".one"); }
    void OnTwo(const Payload&) { log->push_back(name + ".two"); }
};

class EventsControllerTest : public ::testing::Test {
protected:
    void SetUp() override { EventsController::ClearForTesting(); }
    void TearDown() override { EventsController::ClearForTesting(); }
    std::vector<std::string> log;
};

TEST_F(EventsControllerTest, CallsListenersInRegistrationOrderAndKeysByEnumTypeAndValue) {
    Recorder a{&log, "a"}, b{&log, "b"};
    EventsController::RegisterListener(TestEvent::A, &a, &Recorder::OnOne);
    EventsController::RegisterListener(TestEvent::A, &b, &Recorder::OnOne);
    EventsController::RegisterListener(TestEvent::B, &a, &Recorder::OnTwo);
    EventsController::TriggerEvent(TestEvent::A);
    EventsController::TriggerEvent(OtherEvent::A);  // same value, other enumeration: nobody
    EXPECT_EQ(log, (std::vector<std::string>{"a.one", "b.one"}));
    EXPECT_NE(EventUtils::GetEnumStringId(TestEvent::A), EventUtils::GetEnumStringId(OtherEvent::A));
    // The identifier ends in an underscore and the number of the value, so B, which is 1, ends in
    // _1.
    EXPECT_EQ(EventUtils::GetEnumStringId(TestEvent::B).substr(EventUtils::GetEnumStringId(TestEvent::B).size() - 2), "_1");
}

TEST_F(EventsControllerTest, LateListenerMissesEarlierRaise) {
    EventsController::TriggerEvent(TestEvent::A);
    Recorder a{&log, "a"};
    // Registered after the raise; the bus keeps no past events to hand over.
    EventsController::RegisterListener(TestEvent::A, &a, &Recorder::OnOne);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventsControllerTest, DoubleRegistrationAndRemovalByAFreshlyBuiltEqualListener) {
    Recorder a{&log, "a"};
    EventsController::RegisterListener(TestEvent::A, &a, &Recorder::OnOne);
    // A second equal registration is kept as its own entry, so the handler runs twice per raise.
    EventsController::RegisterListener(TestEvent::A, &a, &Recorder::OnOne);
    EventsController::RegisterListener(TestEvent::A, &a, &Recorder::OnTwo);
    EventsController::TriggerEvent(TestEvent::A);
    EXPECT_EQ(log, (std::vector<std::string>{"a.one", "a.one", "a.two"}));
    log.clear();
    // Another handler of the same owner is a different listener.
    EventsController::UnregisterListener(TestEvent::A, Listener(&a, &Recorder::OnOne));
    EventsController::TriggerEvent(TestEvent::A);
    EXPECT_EQ(log, (std::vector<std::string>{"a.one", "a.two"}));
    // Unregistering what is not registered, or an event nobody knows, does nothing.
    Recorder b{&log, "b"};
    EventsController::UnregisterListener(TestEvent::A, &b, &Recorder::OnOne);
    EventsController::UnregisterListener(TestEvent::B, &b, &Recorder::OnOne);
}

TEST_F(EventsControllerTest, DispatchUsesASnapshotAndNestedRaisesRunDepthFirst) {
    Recorder late{&log, "late"};
    Recorder removed{&log, "removed"};
    bool first = true;
    int outer = 0;
    Listener adder(&outer, [&](const Payload&) {
        log.push_back("adder");
        // Limits the changes and the nested raise to the first dispatch; on the second, late would
        // be registered again and nested would be called.
        if (first) {
            first = false;
            EventsController::RegisterListener(TestEvent::A, &late, &Recorder::OnOne);
            EventsController::UnregisterListener(TestEvent::A, &removed, &Recorder::OnOne);
            // Runs to its end before the outer dispatch goes on, which puts nested.one ahead of
            // removed.one.
            EventsController::TriggerEvent(TestEvent::B);
        }
    });
    Recorder nested{&log, "nested"};
    EventsController::RegisterListener(TestEvent::A, adder);
    // Registered after adder, so it is still waiting for its turn at the moment adder removes it.
    EventsController::RegisterListener(TestEvent::A, &removed, &Recorder::OnOne);
    EventsController::RegisterListener(TestEvent::B, &nested, &Recorder::OnOne);
    EventsController::TriggerEvent(TestEvent::A);
    // The removed listener was in the snapshot and is still called; the added one is not.
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "nested.one", "removed.one"}));
    log.clear();
    EventsController::TriggerEvent(TestEvent::A);
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "late.one"}));
}

// Many owners registering, leaving in any order and raising from inside a dispatch, checked
// against a plain list: every raise calls exactly the listeners registered when it began, in
// registration order, including those removed meanwhile.
TEST_F(EventsControllerTest, ChurnOfManyListenersKeepsOrderAndSnapshotsAgainstAPlainList) {
    struct Owner {
        std::vector<int>* calls;
        int id;
        void On(const Payload&) { calls->push_back(id); }
    };
    std::vector<int> calls;
    // Owners are never destroyed during the test, so one removed in mid-dispatch can still be
    // called from the snapshot. The pointers keep each address fixed while the vector grows.
    std::vector<std::unique_ptr<Owner>> owners;
    std::vector<int> model;  // registered ids in registration order
    uint32_t seed = 7;
    // A fixed seed makes each run repeat the same sequence, and unsigned overflow simply wraps.
    // The comma stores the new seed first and then returns it without its low eight bits, which
    // are the least random in this kind of generator.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    auto add = [&] {
        // The size is read before the new entry is added, so the id equals the owner's index, and
        // removeAt relies on that.
        owners.push_back(std::make_unique<Owner>(Owner{&calls, static_cast<int>(owners.size())}));
        EventsController::RegisterListener(TestEvent::A, owners.back().get(), &Owner::On);
        model.push_back(owners.back()->id);
    };
    // Takes a position in the model, not an id, and the entry there must not be -1, which is no
    // index into owners.
    auto removeAt = [&](size_t k) {
        Owner* o = owners[static_cast<size_t>(model[k])].get();
        EventsController::UnregisterListener(TestEvent::A, o, &Owner::On);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    };
    for (int i = 0; i < 300; ++i) add();
    // One listener that, when raised, removes a third of the others and adds some: the raise
    // still reaches everyone who was there when it began.
    bool churnInside = false;
    int raiser = 0;
    EventsController::RegisterListener(TestEvent::A, Listener(&raiser, [&](const Payload&) {
        if (!churnInside) return;
        // The number of tries is fixed before the first removal. A draw that hits the raiser is
        // skipped, so slightly fewer than a third may leave.
        for (size_t n = model.size() / 3; n > 0; --n)
            if (const size_t at = next() % model.size(); model[at] != -1) removeAt(at);
        for (int k = 0; k < 20; ++k) add();
    }));
    // Holds the raiser's place after the first 300, so that the model's size matches the bus's
    // count and the model is never empty.
    model.push_back(-1);  // the raiser itself, never removed
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Leaving in random order, newcomers, then a raise.
        for (int k = 0; k < 50 && model.size() > 1; ++k) {
            const size_t at = next() % model.size();
            if (model[at] != -1) removeAt(at);
        }
        for (int k = 0; k < 60; ++k) add();
        // Built before the raise, because the raiser may change the model while the dispatch runs.
        // The raiser records no call, so its -1 is left out.
        std::vector<int> expected;
        for (int id : model)
            if (id != -1) expected.push_back(id);
        // True in rounds 0, 4, 8 and so on, ten of the forty.
        churnInside = round % 4 == 0;
        calls.clear();
        EventsController::TriggerEvent(TestEvent::A);
        EXPECT_EQ(calls, expected);
        // Also covers changes made during the dispatch, since they went through the same helpers
        // that keep the model in step.
        EXPECT_EQ(EventsController::ListenerCount(TestEvent::A), model.size());
    }
    // A raise after the churn reaches exactly the listeners that are left.
    churnInside = false;
    calls.clear();
    EventsController::TriggerEvent(TestEvent::A);
    std::vector<int> expected;
    for (int id : model)
        if (id != -1) expected.push_back(id);
    EXPECT_EQ(calls, expected);
}

TEST_F(EventsControllerTest, FailingListenerEndsTheDispatchAndReachesTheRaiser) {
    int owner = 0;
    Recorder after{&log, "after"};
    EventsController::RegisterListener(TestEvent::A, Listener(&owner, [](const Payload&) { throw std::runtime_error("boom"); }));
    EventsController::RegisterListener(TestEvent::A, &after, &Recorder::OnOne);
    // The exception passes through TriggerEvent to the caller, and after, registered later, is not
    // reached.
    EXPECT_THROW(EventsController::TriggerEvent(TestEvent::A), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // The bus is usable afterwards.
    EventsController::UnregisterListener(TestEvent::A, Listener(&owner, [](const Payload&) {}));
    EventsController::TriggerEvent(TestEvent::A);
    EXPECT_EQ(log, (std::vector<std::string>{"after.one"}));
}

// Raises TestEvent::A from its Update, counting the frames it got through.
class Raiser : public eng::Component {
public:
    // The two counts drift apart by one for each Update that is cut short by an exception from the
    // raise.
    int raised = 0, completed = 0;
    void Update() override {
        ++raised;
        EventsController::TriggerEvent(TestEvent::A);
        ++completed;
    }
};

TEST_F(EventsControllerTest, AListenerFailingInAFrameEndsOnlyTheRaisingHook) {
    testing_support::LogCapture logs;
    eng::World world;
    auto& raiser = world.CreateObject("bar").AddComponent<Raiser>();
    int owner = 0, calls = 0;
    EventsController::RegisterListener(TestEvent::A, Listener(&owner, [&](const Payload&) {
        // Fails in the second of four frames, so the frames after it show that Update is still
        // called once it has thrown.
        if (++calls == 2) throw std::runtime_error("listener broke");
    }));
    for (int i = 0; i < 4; ++i) world.Step(0.02f);
    EXPECT_EQ(raiser.raised, 4);
    EXPECT_EQ(raiser.completed, 3) << "only the frame whose listener failed was cut short";
    ASSERT_EQ(logs.errors.size(), 1u);
    // The logged text names the hook, the object and the listener's own message, so the failing
    // place can be found from the log.
    EXPECT_NE(logs.errors[0].find("Update of"), std::string::npos) << logs.errors[0];
    EXPECT_NE(logs.errors[0].find("'bar'"), std::string::npos) << logs.errors[0];
    EXPECT_NE(logs.errors[0].find("listener broke"), std::string::npos) << logs.errors[0];
}

TEST_F(EventsControllerTest, PayloadIsPassedAndTyped) {
    int owner = 0;
    std::string seen;
    EventsController::RegisterListener(SceneControllerEvent::SceneLoadedAsync,
                                       Listener(&owner, [&](const Payload& p) { seen = p.Get<std::string>(); }));
    // Built as a std::string because the listener asks for exactly that type.
    EventsController::TriggerEvent(SceneControllerEvent::SceneLoadedAsync, std::string("Level_1"));
    EXPECT_EQ(seen, "Level_1");
    // A wrong type gives null here, so a listener can test what it was handed before using it.
    EXPECT_EQ(Payload(3).TryGet<std::string>(), nullptr);
    EXPECT_TRUE(Payload().empty());
}

}  // namespace
