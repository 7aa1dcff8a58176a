#pragma once

#include "app/PlatformServices.h"
#include "platform/qt/QtRunLoop.h"

#include <functional>
#include <memory>

namespace wendlo {

// The services every real Linux desktop's builder (X11Platform, WaylandPlatform) puts together the
// same way: the Qt application, screens, pointer and clipboard, the program's window list, login
// items in the XDG autostart folder, and the preferences with the updater. Given `preferences` (the
// tests keep them in memory), those are the preferences and nothing leaves the machine: the updater
// reads no feed; otherwise the preferences file and the release feed.
void addLinuxDesktopServices(PlatformServices& services, std::shared_ptr<NotificationCenter> defaultCenter,
                             std::shared_ptr<UserDefaults> preferences);

// What the menu calls while it tracks the pointer: the Qt loop's event tracking, held weakly.
std::function<void(bool tracking)> qtLoopEventTracking(const std::shared_ptr<QtRunLoop>& runLoop);

} // namespace wendlo
