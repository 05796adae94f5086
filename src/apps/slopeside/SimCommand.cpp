#include "SimCommand.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "game/economy/ParkingController.h"
#include "game/economy/SectionBase.h"
#include "game/economy/SectionType.h"
#include "game/economy/SectionsController.h"
#include "game/foundation/GameController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/CarsController.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside::cli {
namespace {

// FNV-1a over the simulation state that matters: wallet, clients (position, targets, counts)
// and the generator, so that two runs with the same seed compare in one number.
class StateHash {
public:
    template <class T> void Add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

std::string HashState(const eng::World& world) {
    StateHash h;
    if (const GameController* g = GameController::Instance()) {
        h.Add(g->Money);
        h.Add(g->TotalEarnedMoney);
        h.Add(g->Diamonds);
    }
    for (const ClientAgent* c : world.FindAll<ClientAgent>()) {
        const eng::Vec3 p = c->transform().position();
        h.Add(p.x);
        h.Add(p.y);
        h.Add(p.z);
        h.Add(c->TravelledObjectivesCount);
        h.Add(c->QueueTimeArrival);
        h.Add(c->ProgressableTarget ? c->ProgressableTarget->StandIndex : -1);
    }
    pcg32 copy = eng::Random::Generator();  // the generator's state, without disturbing it
    h.Add(copy());
    return fmt::format("{:016x}", h.value());
}

}  // namespace

int Sim(const SimOptions& options, std::ostream& out) {
    const auto wallStart = std::chrono::steady_clock::now();
    GameHost host(options.launch);
    host.RunFor(2.0);  // the launch: loading screen, setup and level scenes
    SectionsController* sections = SectionsController::Instance();
    if (options.unlockAll) {
        // Every section with all its stands open, and every parking space, so that the resort
        // fills with visitors and no single stand holds up a whole section.
        if (sections)
            for (SectionBase* s : sections->SectionsSorted()) {
                if (!s->IsBought) sections->BuySection(*s);
                while (sections->UpgradeStandsLevel(*s)) {
                }
            }
        if (ParkingController* parking = ParkingController::Instance())
            while (parking->UpgradeLevel()) {
            }
    }
    host.RunFor(options.minutes * 60.0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    nlohmann::ordered_json r;
    r["seed"] = options.launch.seed;
    r["game_seconds"] = eng::Time::time();
    r["frames"] = eng::Time::frameCount();
    r["wall_seconds"] = wall;
    const GameController* wallet = GameController::Instance();
    r["money"] = wallet ? wallet->Money : 0.0;
    r["total_earned"] = wallet ? wallet->TotalEarnedMoney : 0.0;
    const ClientsController* clients = ClientsController::Instance();
    nlohmann::ordered_json c;
    c["spawned"] = clients ? clients->spawnedCount : 0;
    c["left"] = clients ? clients->leftCount : 0;
    c["inside"] = clients ? static_cast<long>(clients->Agents().size()) : 0;
    c["oldest_inside_seconds"] = clients ? clients->OldestInsideSeconds() : 0.0;
    r["clients"] = c;
    nlohmann::ordered_json services = nlohmann::ordered_json::object();
    if (clients)
        for (const auto& [type, s] : clients->services)
            services[SectionTypeName(type)] = nlohmann::ordered_json{{"served", s.served}, {"earned", s.earned}};
    r["services"] = services;
    r["lift_rides"] = clients ? clients->liftRides : 0;
    r["descents"] = clients ? clients->descents : 0;
    r["slalom_runs"] = clients ? clients->slalomRuns : 0;
    r["lessons"] = clients ? clients->lessons : 0;
    const CarsController* cars = CarsController::Instance();
    const long spawnedCars = cars ? cars->spawnedCars : 0;
    const long droveThrough = cars ? cars->droveThrough : 0;
    r["cars"] = nlohmann::ordered_json{{"arrived", spawnedCars - droveThrough}, {"drove_through", droveThrough}};
    r["state_hash"] = HashState(host.world());
    host.Quit();  // the application-quit path saves

    if (options.report == "json") {
        out << r.dump(2) << "\n";
        return 0;
    }
    out << fmt::format("slopeside: {:.0f} game seconds in {:.2f} s ({:.0f}x real time), seed {}\n",
                       r["game_seconds"].get<double>(), wall, r["game_seconds"].get<double>() / std::max(wall, 1e-9),
                       options.launch.seed);
    out << fmt::format("money {:.0f}, earned {:.0f}\n", r["money"].get<double>(), r["total_earned"].get<double>());
    out << fmt::format("clients: {} arrived, {} left, {} inside (oldest {:.0f} s)\n", c["spawned"].get<long>(),
                       c["left"].get<long>(), c["inside"].get<long>(), c["oldest_inside_seconds"].get<double>());
    for (auto it = services.begin(); it != services.end(); ++it)
        out << fmt::format("  {:<18} served {:>6}  earned {:>12.0f}\n", it.key(), it.value()["served"].get<long>(),
                           it.value()["earned"].get<double>());
    out << fmt::format("lift rides {}, descents {} (slalom {}), lessons {}\n", r["lift_rides"].get<long>(),
                       r["descents"].get<long>(), r["slalom_runs"].get<long>(), r["lessons"].get<long>());
    out << fmt::format("cars: {} parked, {} drove through (parking full)\n", spawnedCars - droveThrough, droveThrough);
    out << "state " << r["state_hash"].get<std::string>() << "\n";
    return 0;
}

}  // namespace slopeside::cli
