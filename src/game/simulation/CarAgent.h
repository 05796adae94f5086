#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

// A car bringing clients: it drives to a parking slot, lets its clients out next to
// `clientLocator`, waits for them and drives home.
class CarAgent : public eng::Component {
public:
    eng::Ref<eng::SceneObject> clientLocator;
    template <class V> void Reflect(V& v) { v("clientLocator", clientLocator); }

    bool IsPathCompleted = false;
    // The car was recreated at start-up for a parked car of the last session.
    bool ForcedSpawnOnNewSession = false;
    // Whether the end of its path is a parking slot (or the underground slot).
    bool IsAtParkingSlot() const { return atParkingSlot_; }
    void SetAtParkingSlot(bool v) { atParkingSlot_ = v; }

private:
    bool atParkingSlot_ = false;
};

}  // namespace slopeside
