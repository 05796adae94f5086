#pragma once
#include <cstdint>
#include <initializer_list>

namespace eng {

// A set of object layers, one bit per layer index (0..31). Layers outside that range are in
// no mask. Content writes a mask as {"value": bits}.
struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(~0u); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    static constexpr LayerMask Layer(int index) {
        return index >= 0 && index < 32 ? LayerMask(1u << index) : LayerMask();
    }
    static constexpr LayerMask Of(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers) m = m | Layer(l);
        return m;
    }

    constexpr bool Contains(int layer) const { return (Layer(layer).value & value) != 0; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;

    template <class V> void Reflect(V& v) { v("value", value); }
};

}  // namespace eng
