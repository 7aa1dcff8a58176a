#pragma once

#include "platform/DesktopWording.h"

namespace wendlo {

// The words of a Wayland desktop on a wlroots compositor: Alt and Ctrl, the system tray, the
// compositor and the protocols it offers, its configuration for the key bindings.
const DesktopWording& waylandDesktopWording();

} // namespace wendlo
