#pragma once

namespace slopeside {

// Marks components of world objects that react to a tap: sections, the parking, snow cannons
// and clickable objectives. A tap finds the first one on the hit object or its parents.
class IClickable {
public:
    virtual ~IClickable() = default;
};

}  // namespace slopeside
