/*
 * Gives each exclusion reason a fixed phrase for the log. The returned views point at string
 * literals, so they stay valid for the whole run and callers need not copy them.
 */
#include "windows/WindowExclusionReason.h"

namespace wendlo {

std::string_view description(WindowExclusionReason reason) {
    // Having no default case lets a compiler warn when a new reason lacks a phrase; the return
    // after the switch covers values outside the enumeration.
    switch (reason) {
    case WindowExclusionReason::ownedByCurrentProcess:
        return "owned by the current process";
    case WindowExclusionReason::nonZeroWindowLayer:
        return "not on the standard window layer";
    case WindowExclusionReason::fullyTransparent:
        return "fully transparent";
    case WindowExclusionReason::belowMinimumSize:
        return "below the minimum switchable size";
    case WindowExclusionReason::untitledWithoutAccessibilityPairing:
        return "untitled and unpaired with any Accessibility window";
    case WindowExclusionReason::missingAccessibilityPairing:
        return "unpaired with any Accessibility window";
    case WindowExclusionReason::nonStandardSubrole:
        return "Accessibility subrole is not a standard window";
    }
    return "unknown";
}

} // namespace wendlo
