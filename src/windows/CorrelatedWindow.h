#pragma once

#include "windows/AccessibilityWindowSnapshot.h"
#include "windows/CoreGraphicsWindowListEntry.h"

#include <string>

namespace wendlo {

// A window-list entry paired with the Accessibility window that is the same window.
template <class ElementHandle>
struct CorrelatedWindow {
    CoreGraphicsWindowListEntry windowListEntry;
    AccessibilityWindowSnapshot<ElementHandle> accessibilitySnapshot;
    CFString resolvedWindowTitle;
    bool isMinimized = false;
};

} // namespace wendlo
