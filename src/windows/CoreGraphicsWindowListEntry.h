#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wendlo {

// One window as the window server lists it, already read out of its dictionary.
struct CoreGraphicsWindowListEntry {
    WindowIdentifier windowIdentifier = 0;
    ProcessIdentifier owningProcessIdentifier = 0;
    std::optional<std::string> owningApplicationName;
    std::optional<std::string> windowTitle;
    Rect bounds;
    std::int64_t windowLayer = 0;
    double alphaValue = 1.0;
    // Carried for callers; the correlation never looks at it.
    bool isPresentInOnScreenList = true;

    friend bool operator==(const CoreGraphicsWindowListEntry&, const CoreGraphicsWindowListEntry&) = default;
};

// An empty title counts as no title everywhere a window is matched or named.
inline bool hasTitle(const std::optional<std::string>& title) {
    return title && !title->empty();
}

} // namespace wendlo
