#pragma once
#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace slopeside {

class SectionSnowLift;

// The lift machinery in a lift's level object. This holds what the section gives it: the
// rope speed, the number of carriers, the seat model of each carrier and the number of
// boarding places. Moving the carriers and riding come with the client simulation.
class SnowLift : public eng::Component {
public:
    float Speed = 1.0f;
    int CarriersCount = 0;
    int BoardingPlacesCount = 0;
    const eng::Template* CarrierSeatTemplate = nullptr;

    void SetSnowLiftSpeed(float speed) { Speed = speed; }
    // Takes the carriers, seat model and boarding places of the section's slots level.
    void SetSnowLiftSlots(const SectionSnowLift& section);
};

}  // namespace slopeside
