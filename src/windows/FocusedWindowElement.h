#pragma once

#include "platform/Accessibility.h"
#include "platform/Workspace.h"
#include "switcher/AccessibilityWindowElement.h"

#include <optional>

namespace wendlo {

// The window that has the keyboard focus now: the focused window of the frontmost application.
// Nothing when no application is frontmost (the desktop has the focus) or it names no window.
std::optional<AccessibilityWindowElement> focusedWindowElement(const Accessibility& accessibility,
                                                               const Workspace& workspace);

} // namespace wendlo
