#pragma once

#include "platform/CoreFoundationString.h"
#include "platform/Geometry.h"
#include "windows/AccessibilitySubrole.h"

#include <optional>
#include <string>

namespace wendlo {

// The attributes read once from one Accessibility window. `ElementHandle` is carried, never inspected.
// Every optional field is absent when the attribute could not be read or had another type.
template <class ElementHandle>
struct AccessibilityWindowSnapshot {
    ElementHandle elementHandle;
    std::optional<CFString> windowTitle; // shared with the Accessibility answer
    std::optional<Rect> frame;
    std::optional<AccessibilitySubrole> subrole;
    std::optional<bool> isMinimized;
};

} // namespace wendlo
