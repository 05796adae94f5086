#pragma once
#include <cstdint>
#include <string>

namespace eng {
class World;
}

namespace slopeside {

// FNV-1a over the simulation state that matters: wallet, clients (position, targets, counts)
// and the generator, so that two runs with the same seed compare in one number. Reading it
// leaves the game as it was.
uint64_t StateHash(const eng::World& world);
// The same as 16 hexadecimal digits, as reports print it.
std::string StateHashText(const eng::World& world);

}  // namespace slopeside
