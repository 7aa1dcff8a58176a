/*
 * Converts the preference enumerations to and from their stored strings, and names the permission
 * capabilities. Reading back tries the writing function on each listed case until one matches, so
 * a spelling is written once and serves both directions.
 */
#include "switcher/SwitcherRecords.h"

namespace wendlo {

namespace {

template <class Enumeration, std::size_t Count>
std::optional<Enumeration> caseWithStoredValue(const Enumeration (&cases)[Count], std::string_view value) {
    for (Enumeration candidate : cases) {
        // The match is exact and case-sensitive: "grid" finds its case, "Grid" finds none, and the
        // caller then gets nothing instead of a default.
        if (storedValue(candidate) == value) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view storedValue(SwitcherHoldModifier modifier) {
    return modifier == SwitcherHoldModifier::option ? "option" : "control";
}

std::string_view storedValue(SwitcherOverlayLayoutStyle style) {
    return style == SwitcherOverlayLayoutStyle::row ? "row" : "grid";
}

std::string_view storedValue(SwitcherCardSize size) {
    switch (size) {
    case SwitcherCardSize::small:
        return "small";
    case SwitcherCardSize::medium:
        return "medium";
    case SwitcherCardSize::large:
        return "large";
    }
    // Reached only by a value outside the three cases, such as one cast from an integer. Without a
    // default label above, a compiler can warn about an unhandled new case.
    return "medium";
}

std::optional<SwitcherHoldModifier> holdModifierFromStoredValue(std::string_view value) {
    return caseWithStoredValue(allHoldModifiers, value);
}

std::optional<SwitcherOverlayLayoutStyle> overlayLayoutStyleFromStoredValue(std::string_view value) {
    return caseWithStoredValue(allOverlayLayoutStyles, value);
}

std::optional<SwitcherCardSize> cardSizeFromStoredValue(std::string_view value) {
    return caseWithStoredValue(allCardSizes, value);
}

std::string_view caseName(PermissionCapability capability) {
    return capability == PermissionCapability::accessibility ? "accessibility" : "screenRecording";
}

std::string_view displayName(PermissionCapability capability) {
    return capability == PermissionCapability::accessibility ? "Accessibility" : "Screen Recording";
}

} // namespace wendlo
