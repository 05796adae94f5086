// The queue places a service point hands out (and its answer to "at least k back") follow every
// join, leave, arrival, departure and change of the client being served, whatever the order of
// those changes.
#include <gtest/gtest.h>

#include <vector>

#include "../economy/EconomyFixture.h"
#include "engine/core/Random.h"
#include "game/economy/SectionUniversal.h"
#include "game/simulation/ClientsController.h"

using namespace slopeside;

namespace {

class QueueOrderTest : public economy_test::EconomyTest {
protected:
    // Clients ahead of `agent`, counted straight from the point's list.
    static int Expected(const ProgressableObjective& point, const ClientAgent* agent) {
        const auto& list = point.GetClients();
        const ClientAgent* busy = point.IncludeBusyAgentToCalculateQueuePosition() ? nullptr : point.CurrentAgent.Get();
        int pos = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].Get() == agent) pos = static_cast<int>(i);
        int count = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const ClientAgent* c = list[i].Get();
            if (!c || c == busy || c == agent) continue;
            if (pos < 0 || c->QueueTimeArrival < agent->QueueTimeArrival ||
                (c->QueueTimeArrival == agent->QueueTimeArrival && static_cast<int>(i) < pos))
                ++count;
        }
        return count;
    }
};

TEST_F(QueueOrderTest, PlacesFollowEveryChangeOfTheList) {
    // Asked after every change, and asked now and then (a client's remembered place then lags
    // the list by many changes, up to more than the point keeps).
    for (const int askEvery : {1, 7, 97}) {
        SCOPED_TRACE(askEvery);
        auto& point = world.CreateObject("Point").AddComponent<ProgressableObjective>();
        std::vector<ClientAgent*> clients;
        for (int i = 0; i < 12; ++i) clients.push_back(&Client());
        eng::Random::Seed(5);
        const int steps = askEvery == 1 ? 400 : 4000;
        for (int step = 0; step < steps; ++step) {
            ClientAgent* c = clients[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clients.size())))];
            switch (eng::Random::Range(0, 7)) {
                case 0:
                case 1: point.AddClient(c); break;
                case 2: point.RemoveClient(c); break;
                case 3: c->SetQueueTimeArrival(static_cast<float>(eng::Random::Range(0, 4))); break;  // ties too
                case 4: c->SetQueueTimeArrival(ClientAgent::NotArrived); break;
                case 5: point.CurrentAgent = eng::Random::Range(0, 3) == 0 ? nullptr : c; break;
                case 6: point.includeBusyAgentToCalculateQueuePosition = !point.includeBusyAgentToCalculateQueuePosition; break;
            }
            if (step % 50 == 49) {
                // A listed client leaves the world; a fresh one takes its place among the candidates.
                ClientAgent* gone = clients.front();
                clients.erase(clients.begin());
                world.DestroyImmediate(gone->gameObject());
                clients.push_back(&Client());
            }
            for (size_t i = 0; i < clients.size(); ++i) {
                if ((static_cast<size_t>(step) + i) % static_cast<size_t>(askEvery) != 0) continue;
                const ClientAgent* a = clients[i];
                const int expected = Expected(point, a);
                // "At least k back" is asked first: it must not lean on the place the full
                // question remembers.
                for (const int k : {-1, 0, 1, 4, expected, expected + 1})
                    ASSERT_EQ(point.QueueIndexAtLeast(a, k), expected >= k) << "step " << step << ", k " << k;
                ASSERT_EQ(point.GetQueueIndexByArrivalTimeAndDistance(a), expected) << "step " << step;
            }
        }
        for (ClientAgent* a : clients) world.DestroyImmediate(a->gameObject());
    }
}

TEST_F(QueueOrderTest, AClientGoneFromTheWorldIsGoneFromTheList) {
    // Whether its component ever woke or not, a listed client that is destroyed leaves no entry
    // behind: the count and every other client's place are right at once.
    auto& point = world.CreateObject("Point").AddComponent<ProgressableObjective>();
    ClientAgent& first = Client("First");
    auto& asleepObject = world.CreateObject("Asleep");
    asleepObject.SetActive(false);
    ClientAgent& asleep = asleepObject.AddComponent<ClientAgent>();
    ClientAgent& last = Client("Last");
    for (ClientAgent* c : {&first, &asleep, &last}) point.AddClient(c);
    world.DestroyImmediate(first.gameObject());
    world.DestroyImmediate(asleepObject);
    ASSERT_EQ(point.ClientsCount(), 1);
    EXPECT_EQ(point.GetClients()[0].Get(), &last);
    EXPECT_EQ(point.GetQueueIndexByArrivalTimeAndDistance(&last), 0);
    EXPECT_FALSE(point.QueueIndexAtLeast(&last, 1));
}

TEST_F(QueueOrderTest, TheGiveUpCheckFollowsEveryChangeWithinAFrame) {
    // What the check shares between clients is kept while a frame runs: every change below
    // comes within one frame and must still be seen by the next client that asks.
    settings.maxWaitInQueueTime = 12.0f;
    ClientsData data;
    data.minClientsToChangeQueue = 2;
    world.CreateObject("Clients").AddComponent<ClientsController>().data = &data;
    auto& bar = AddSection<SectionUniversal>(cat.Universal(SectionType::Bar, 10, 2.0f, 3, true));
    Load();
    ProgressableObjective& point = *bar.ProgressableObjectives[0].Get();
    const UpgradeProcessingData& curve = *bar.Curves().processing;
    std::vector<ClientAgent*> clients;
    for (int i = 0; i < 10; ++i) clients.push_back(&Client());
    eng::Random::Seed(11);
    for (int step = 0; step < 600; ++step) {
        ClientAgent* c = clients[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clients.size())))];
        switch (eng::Random::Range(0, 7)) {
            case 0:
            case 1: point.AddClient(c); break;
            case 2: point.RemoveClient(c); break;
            case 3: c->SetQueueTimeArrival(static_cast<float>(eng::Random::Range(0, 4))); break;
            case 4: point.CurrentAgent = eng::Random::Range(0, 3) == 0 ? nullptr : c; break;
            case 5: point.includeBusyAgentToCalculateQueuePosition = !point.includeBusyAgentToCalculateQueuePosition; break;
            case 6: bar.ProcessingLevel = eng::Random::Range(1, 40); break;  // a shorter processing time
        }
        const bool longWait = !(curve.GetProcessingTime(bar.ProcessingLevel) * static_cast<float>(point.ClientsCount()) <
                                settings.maxWaitInQueueTime);
        for (ClientAgent* a : clients) {
            const bool expected = !point.IsBusy(a) && Expected(point, a) >= data.minClientsToChangeQueue && longWait;
            const ClientsController* found = nullptr;
            ASSERT_EQ(point.MayGiveUpHere(*a, found), expected) << "step " << step;
        }
    }
}

TEST_F(QueueOrderTest, QueuePlacesFollowTheirHeadAndTheRowSettings) {
    // Places are kept between asks: moving or turning the point (as the jacuzzi's step does),
    // its queue head or the row settings must move them.
    ClientsData data;
    data.clientsInQueueRow = 3;
    world.CreateObject("Clients").AddComponent<ClientsController>().data = &data;
    auto& stand = world.CreateObject("Stand");
    auto& point = stand.AddComponent<ProgressableObjective>();
    auto& head = stand.CreateChild("Head");
    head.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    point.queueLocator = &head;
    for (int i = 0; i < 8; ++i) point.AddClient(&Client());  // places are kept for as many as are listed
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        const int n = data.clientsInQueueRow;
        for (int i = 0; i < 8; ++i) {
            const int row = i / n, k = row == 0 ? i : n - 1 - i % n;
            const eng::Vec3 local = -eng::kVec3Forward * (data.clientsQueueSpacing * static_cast<float>(k)) +
                                    eng::kVec3Right * static_cast<float>(row);
            EXPECT_EQ(point.GetQueuePosition(i), head.transform().TransformPoint(local)) << i;
        }
    };
    check("first ask");
    stand.transform().SetPosition({4.0f, 0.0f, -2.0f});
    check("the point moved");
    stand.transform().SetRotation(glm::angleAxis(0.7f, eng::kVec3Up));
    check("the point turned");
    head.transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
    check("the head moved");
    data.clientsInQueueRow = 4;
    check("longer rows");
    data.clientsQueueSpacing = 0.8f;
    check("wider spacing");
}

}  // namespace
