#pragma once

#include <cstdint>
#include <string_view>

namespace wendlo {

// Why a window-list entry is not switchable. The cases are in the order the correlation tests them.
enum class WindowExclusionReason : std::uint8_t {
    ownedByCurrentProcess,
    nonZeroWindowLayer,
    fullyTransparent,
    belowMinimumSize,
    untitledWithoutAccessibilityPairing,
    missingAccessibilityPairing,
    nonStandardSubrole,
};

// The text the enumeration service logs for the reason.
std::string_view description(WindowExclusionReason reason);

} // namespace wendlo
