#pragma once
#include <string_view>

namespace slopeside {

// Inline sprite tags of the text renderer: image N of the game's icon sheet inside a text.
struct Icons {
    static constexpr std::string_view CashIconTag = "<sprite=0>";
    static constexpr std::string_view DiamondIconTag = "<sprite=1>";
    static constexpr std::string_view CarIconTag = "<sprite=2>";
    static constexpr std::string_view CustomersIconTag = "<sprite=3>";
    static constexpr std::string_view WaitingTimeIconTag = "<sprite=4>";
    static constexpr std::string_view VideoAdIconTag = "<sprite=5>";
};

}  // namespace slopeside
