#pragma once

#include "app/PlatformServices.h"
#include "platform/InMemoryNotificationCenter.h"
#include "platform/qt/QtRunLoop.h"
#include "platform/qt/QtSwitcherOverlayPanel.h"
#include "platform/x11/LogindSessionMonitor.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11AccessibilityObservation.h"
#include "platform/x11/X11AlertSound.h"
#include "platform/x11/X11EventTapSystem.h"
#include "platform/x11/X11HeldShortcuts.h"
#include "platform/x11/X11NativeMappingFilter.h"
#include "platform/x11/X11ScreenCapture.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XdgApplicationBundles.h"

#include <memory>
#include <string>

namespace wendlo {

// The engine's platform on a real X11 desktop: the Qt run loop, the adapters over one X11Session,
// the installed applications from desktop entries, logind for sleep and lock, the preferences in the
// user's configuration folder, the event taps over key grabs on the session's connection. Needs a
// QCoreApplication before `open`.
struct X11Platform {
    // Nothing when the display cannot be reached.
    static std::unique_ptr<X11Platform> open(const std::string& displayName = {});

    PlatformServices services() const;
    // The panel's window goes once the window manager has made the chosen window active, and comes
    // and goes without Qt's round trips and without Qt knowing (`nativeMappingFilter`, installed on
    // the application by the first call).
    QtSwitcherOverlayPanel::DesktopHooks overlayPanelHooks();

    std::shared_ptr<QtRunLoop> runLoop;
    std::shared_ptr<X11Session> session;
    std::shared_ptr<XdgApplicationBundles> bundles;
    // The desktop posts in process, as the simulated one does: the centres are in memory.
    std::shared_ptr<InMemoryNotificationCenter> defaultCenter;
    std::shared_ptr<InMemoryNotificationCenter> workspaceCenter;
    std::shared_ptr<InMemoryNotificationCenter> distributedCenter;
    std::shared_ptr<X11Accessibility> accessibility;
    std::shared_ptr<X11AccessibilityObservation> accessibilityObservation;
    std::shared_ptr<X11WindowServer> windowServer;
    std::shared_ptr<X11Workspace> workspace;
    std::shared_ptr<X11AlertSound> alertSound;
    std::shared_ptr<FileManager> fileManager;
    std::shared_ptr<X11EventTapSystem> eventTaps;
    Subscription eventTapEvents; // the session's events, to the taps
    std::shared_ptr<X11HeldShortcuts> heldShortcuts;
    std::shared_ptr<SharedApplication> application;
    std::shared_ptr<ApplicationWindowList> applicationWindows;
    std::shared_ptr<X11ScreenCapture> screenCapture;
    std::shared_ptr<UserDefaults> userDefaults;
    std::shared_ptr<DynamicLoader> dynamicLoader;
    std::unique_ptr<LogindSessionMonitor> logind;
    std::shared_ptr<X11NativeMappingFilter> nativeMappingFilter;
};

} // namespace wendlo
