#pragma once
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace slopeside {

enum class WorldTapResult {
    Raised,    // the click event of the object was raised
    Blocked,   // a blocking view is open: world taps are ignored
    NotFound,  // no tappable object of that name
};

// The world input's click on a tappable object, found by name: a section (its kind, "Automat",
// or its object's name), the parking ("Parking"), a snow cannon (its object's name,
// "SnowCannon_1"), or a clickable objective ("Office", "Slalom", or its object's name). Raises
// the click event that a tap on the object raises, after the same check (no blocking view
// open). Names compare without regard to case.
//
// This is the one place where a tap on a world object turns into its event; a camera ray
// through a screen point ends here too.
WorldTapResult TapWorldObject(eng::World& world, const std::string& name);

// The names TapWorldObject accepts in the loaded scenes (for error messages and listings).
std::vector<std::string> TappableNames(const eng::World& world);

}  // namespace slopeside
