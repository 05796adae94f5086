#pragma once
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace slopeside {

enum class WorldTapResult {
    Raised,    // the tap went to the world input, which raised the click of what it hit
    Blocked,   // a blocking view is open: world taps are ignored
    NotFound,  // no tappable object of that name
};

// A player's tap on a tappable object, found by name: a section (its kind, "Automat", or its
// object's name), the parking ("Parking"), a snow cannon (its object's name, "SnowCannon_1"),
// or a clickable objective ("Office", "Slalom", or its object's name). The camera scrolls to
// the object when it is not well on screen, and the world input takes a tap at its screen
// point: the camera ray finds what is there (whatever is in front of the object is what gets
// tapped) and raises its click at once. Blocked when a blocking view is open (the world input
// would ignore the tap). Without a camera in the scene the object's click is raised as it is.
// Names compare without regard to case.
WorldTapResult TapWorldObject(eng::World& world, const std::string& name);

// The names TapWorldObject accepts in the loaded scenes (for error messages and listings).
std::vector<std::string> TappableNames(const eng::World& world);

}  // namespace slopeside
