#pragma once

#include "app/PlatformServices.h"
#include "app/shell/WendloApp.h"
#include "platform/InMemoryNotificationCenter.h"
#include "platform/qt/QtOverlayPanel.h"
#include "platform/qt/QtRunLoop.h"
#include "platform/x11/LogindSessionMonitor.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11AccessibilityObservation.h"
#include "platform/x11/X11AlertSound.h"
#include "platform/x11/X11EventTapSystem.h"
#include "platform/x11/X11HeldShortcuts.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/X11SessionPanelWindowMapping.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Workspace.h"
#include "platform/xdg/XdgApplicationBundles.h"

#include <memory>
#include <optional>
#include <string>

namespace wendlo {

// The engine's platform on a real X11 desktop, the one builder of its services: the Qt run loop, the
// adapters over one X11Session, the installed applications from desktop entries, logind for sleep
// and lock, the preferences in the user's configuration folder, the event taps over key grabs on the
// session's connection, the Qt screens, panel and clipboard, login items in the XDG autostart folder,
// and updates from the release feed. Needs a QApplication before `open`.
struct X11Platform {
    // Nothing when the display cannot be reached. Given `preferences` (the tests keep them in memory),
    // those are the preferences and nothing leaves the machine: the updater reads no feed.
    static std::unique_ptr<X11Platform> open(const std::string& displayName = {},
                                             std::shared_ptr<UserDefaults> preferences = nullptr);

    // Makes the X11 panel, whose window comes and goes without Qt's round trips and without Qt
    // knowing, and goes once the window manager has made the chosen window active
    // (`panelWindowMapping`, installed on the application by the first call).
    QtOverlayPanel::Maker overlayPanelMaker();

    // The complete set, as `wendlo` runs on it.
    PlatformServices services;
    // The adapters the desktop's own wiring and its tests reach by their own type.
    std::shared_ptr<QtRunLoop> runLoop;
    std::shared_ptr<X11Session> session;
    std::shared_ptr<XdgApplicationBundles> bundles;
    // The desktop posts in process, as the simulated one does: the centres are in memory.
    std::shared_ptr<InMemoryNotificationCenter> workspaceCenter;
    std::shared_ptr<X11Accessibility> accessibility;
    std::shared_ptr<X11AccessibilityObservation> accessibilityObservation;
    std::shared_ptr<X11WindowServer> windowServer;
    std::shared_ptr<X11Workspace> workspace;
    std::shared_ptr<X11AlertSound> alertSound;
    std::shared_ptr<FileManager> fileManager;
    std::shared_ptr<X11EventTapSystem> eventTaps;
    Subscription eventTapEvents; // the session's events, to the taps
    std::shared_ptr<X11HeldShortcuts> heldShortcuts;
    std::shared_ptr<X11ScreenCapture> screenCapture;
    std::shared_ptr<DynamicLoader> dynamicLoader;
    std::unique_ptr<LogindSessionMonitor> logind;
    std::shared_ptr<X11SessionPanelWindowMapping> panelWindowMapping;

private:
    PlatformServices completeServices(std::shared_ptr<NotificationCenter> defaultCenter,
                                      std::shared_ptr<NotificationCenter> distributedCenter,
                                      std::shared_ptr<UserDefaults> preferences);
};

// The real program's desktop: the X11 platform on $DISPLAY, with the menu's event tracking and the
// keyboard bound to the engine. Nothing (after saying why on standard error) when the display cannot
// be reached.
std::optional<DesktopPlatform> openX11Desktop();

} // namespace wendlo
