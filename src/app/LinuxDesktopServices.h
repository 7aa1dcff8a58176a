#pragma once

#include "app/PlatformServices.h"

#include <memory>

namespace wendlo {

// The services every real Linux desktop's builder (X11Platform, WaylandPlatform) puts together the
// same way: the Qt application, screens, pointer and clipboard, the program's window list, login
// items in the XDG autostart folder, and the preferences with the updater. Given `preferences` (the
// tests keep them in memory), those are the preferences and nothing leaves the machine: the updater
// reads no feed; otherwise the preferences file and the release feed.
void addLinuxDesktopServices(PlatformServices& services, std::shared_ptr<NotificationCenter> defaultCenter,
                             std::shared_ptr<UserDefaults> preferences);

} // namespace wendlo
