#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/CoreFoundationString.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wendlo {

// One window as the window server lists it, already read out of its dictionary.
struct CoreGraphicsWindowListEntry {
    WindowIdentifier windowIdentifier = 0;
    ProcessIdentifier owningProcessIdentifier = 0;
    // Shared with the window list's dictionary rather than copied out of it.
    std::optional<CFString> owningApplicationName;
    std::optional<CFString> windowTitle;
    Rect bounds;
    std::int64_t windowLayer = 0;
    double alphaValue = 1.0;
    // Carried for callers; the correlation never looks at it.
    bool isPresentInOnScreenList = true;

    friend bool operator==(const CoreGraphicsWindowListEntry&, const CoreGraphicsWindowListEntry&) = default;
};

// An empty title counts as no title everywhere a window is matched or named.
inline bool hasTitle(const std::optional<CFString>& title) {
    return title && !title->empty();
}

} // namespace wendlo
