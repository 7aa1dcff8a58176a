#pragma once

#include "app/PlatformServices.h"
#include "app/WaylandKeys.h"
#include "app/shell/WendloApp.h"
#include "platform/InMemoryNotificationCenter.h"
#include "platform/qt/QtRunLoop.h"
#include "platform/wayland/WaylandAccessibility.h"
#include "platform/wayland/WaylandAccessibilityObservation.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandScreenCapture.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/wayland/WaylandWindowServer.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "platform/xdg/XdgApplicationBundles.h"

#include <memory>
#include <string>

namespace wendlo {

// The engine's platform on a Wayland compositor built on wlroots (sway and its kin), the one builder
// of its services: the Qt run loop, the adapters over one WaylandSession (the compositor's
// foreign-toplevel windows), the installed applications from desktop entries, the icons where
// previews would be (no capture of single windows), the keys (the gestures the compositor's bindings
// hand over, and the seat's keyboard while the panel has it; WaylandKeys.h), the panel as a
// layer-shell surface, and the services every Linux desktop shares (LinuxDesktopServices.h). Needs a
// QApplication before `open`.
struct WaylandPlatform {
    // Nothing when the compositor cannot be reached or offers no foreign-toplevel manager (logged).
    // Given `preferences` (the tests keep them in memory), those are the preferences and nothing
    // leaves the machine: the updater reads no feed.
    static std::unique_ptr<WaylandPlatform> open(const std::string& displayName = {},
                                                 std::shared_ptr<UserDefaults> preferences = nullptr);

    // The set as `wendlo` runs on it.
    PlatformServices services;
    // The adapters the desktop's own wiring and its tests reach by their own type.
    std::shared_ptr<QtRunLoop> runLoop;
    std::shared_ptr<WaylandConnection> connection;
    std::shared_ptr<WaylandSession> session;
    std::shared_ptr<XdgApplicationBundles> bundles;
    std::shared_ptr<InMemoryNotificationCenter> workspaceCenter;
    std::shared_ptr<WaylandAccessibility> accessibility;
    std::shared_ptr<WaylandAccessibilityObservation> accessibilityObservation;
    std::shared_ptr<WaylandWindowServer> windowServer;
    std::shared_ptr<WaylandWorkspace> workspace;
    std::shared_ptr<WaylandScreenCapture> screenCapture;
    WaylandKeys keys;
};

// The real program's desktop: the Wayland platform on $WAYLAND_DISPLAY, with the menu's event
// tracking. Nothing (after saying why on standard error) when the compositor cannot be reached.
std::optional<DesktopPlatform> openWaylandDesktop();

} // namespace wendlo
