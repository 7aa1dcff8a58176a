#pragma once

#include "platform/Accessibility.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherProtocols.h"

#include <optional>

namespace wendlo {

// The window that has the keyboard focus now: the focused window of the frontmost application, which
// is the process it is given with. Nothing when no application is frontmost (the desktop has the
// focus) or it names no window.
std::optional<FocusedWindow> focusedWindowElement(const Accessibility& accessibility,
                                                  const Workspace& workspace);

} // namespace wendlo
