#pragma once

#include "platform/DesktopWording.h"

namespace wendlo {

// The words of an X11 desktop: Alt and Ctrl, the system tray, the window manager, the X server's
// extensions.
const DesktopWording& x11DesktopWording();

} // namespace wendlo
