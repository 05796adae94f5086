/*
 * Folds the wallet, then the clients, then one generator draw into a running 64-bit value byte by
 * byte, so the order of the Add calls shapes the result.
 */
#include "game/StateHash.h"

#include <fmt/format.h>

#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/foundation/GameController.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ProgressableObjective.h"

namespace slopeside {
namespace {

class Fnv {
public:
    // Hashes the object's raw bytes, so T must be trivially copyable and free of padding; an int 1
    // and a double 1.0 hash differently.
    template <class T> void Add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

uint64_t StateHash(const eng::World& world) {
    Fnv h;
    if (const GameController* g = GameController::Instance()) {
        h.Add(g->Money);
        h.Add(g->TotalEarnedMoney);
        h.Add(g->Diamonds);
    }
    // Clients are mixed in the order FindAll returns them; the same clients in another order give
    // another hash.
    for (const ClientAgent* c : world.FindAll<ClientAgent>()) {
        const eng::Vec3 p = c->transform().position();
        h.Add(p.x);
        h.Add(p.y);
        h.Add(p.z);
        h.Add(c->TravelledObjectivesCount);
        h.Add(c->QueueTimeArrival);
        // -1 keeps a client without a target contributing as many bytes as one with a target.
        h.Add(c->ProgressableTarget ? c->ProgressableTarget->StandIndex : -1);
    }
    pcg32 copy = eng::Random::Generator();  // the generator's state, without disturbing it
    h.Add(copy());
    return h.value();
}

std::string StateHashText(const eng::World& world) { return fmt::format("{:016x}", StateHash(world)); }

}  // namespace slopeside
