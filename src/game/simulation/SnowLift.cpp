#include "game/simulation/SnowLift.h"

#include "game/economy/SectionSnowLift.h"

namespace slopeside {

void SnowLift::SetSnowLiftSlots(const SectionSnowLift& section) {
    const UpgradeSnowLiftSlotsData* slots = section.Curves().liftSlots;
    CarriersCount = slots ? slots->SlotsCount() : 0;
    CarrierSeatTemplate = slots ? slots->GetSlotTemplateByLevel(section.LiftSlotsLevel) : nullptr;
    BoardingPlacesCount = section.LiftSlotsLevel;
}

}  // namespace slopeside
