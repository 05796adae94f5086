#pragma once
#include "engine/content/DataAsset.h"
#include "engine/core/Template.h"

namespace slopeside {

// Settings of the bus bonus: its speed, the pace at which its group gets out, its template and
// the largest group it brings.
class BusData : public eng::DataAsset {
public:
    float busSpeed = 4.0f;
    float clientsSpawnInterval = 0.5f;
    const eng::Template* busAgentTemplate = nullptr;
    int maxCustomersBonus = 65;

    template <class V> void Reflect(V& v) {
        v("busSpeed", busSpeed);
        v("clientsSpawnInterval", clientsSpawnInterval);
        v("busAgentTemplate", busAgentTemplate);
        v("maxCustomersBonus", maxCustomersBonus);
    }
};

}  // namespace slopeside
