#pragma once
#include "engine/core/Component.h"

namespace slopeside {

// A car bringing clients. The parking reads whether it has arrived at its destination (its
// path is completed); driving and the rest of the car come with the vehicles.
class CarAgent : public eng::Component {
public:
    bool IsPathCompleted = false;
};

}  // namespace slopeside
