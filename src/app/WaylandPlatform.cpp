/*
 * Assembles the Wayland adapters around one connection and one session, then copies the shared
 * pointers into the service set that the engine is built from. Opening gives up before it builds
 * any adapter if the connection or the session fails. The desktop wrapper adds the hooks that need
 * a running engine: menu tracking, binding the taps and playing gestures.
 */
#include "app/WaylandPlatform.h"

#include "app/LinuxDesktopServices.h"
#include "platform/posix/PosixDynamicLoader.h"
#include "platform/posix/PosixFileManager.h"
#include "platform/posix/PosixSystemInformation.h"
#include "platform/qt/QtAlertSound.h"
#include "platform/wayland/WaylandDesktopWording.h"
#include "platform/wayland/WaylandSystemInformation.h"

#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

namespace wendlo {

std::unique_ptr<WaylandPlatform> WaylandPlatform::open(const std::string& displayName,
                                                       std::shared_ptr<UserDefaults> preferences) {
    // The connection is shared by the session, the keys, the system information and the panel
    // factory, so all of them speak to the same compositor.
    auto connection = WaylandConnection::open(displayName);
    if (!connection) {
        return nullptr;
    }
    // The program's own windows are Qt's, which name the program's desktop entry as their app id.
    auto session = WaylandSession::make(connection, QGuiApplication::desktopFileName().toStdString());
    if (!session) {
        return nullptr;
    }
    auto platform = std::make_unique<WaylandPlatform>();
    // The run loop comes before the adapters because the observation, the workspace and the keys
    // are handed it when they are made.
    platform->runLoop = QtRunLoop::make();
    platform->runLoop->installForTasks();
    platform->connection = connection;
    platform->session = session;
    platform->bundles = std::make_shared<XdgApplicationBundles>();
    const auto defaultCenter = std::make_shared<InMemoryNotificationCenter>();
    const auto distributedCenter = std::make_shared<InMemoryNotificationCenter>();
    // This center goes to the workspace alone and is not placed in the services, which keeps
    // workspace notifications apart from those of the default and distributed centers.
    platform->workspaceCenter = std::make_shared<InMemoryNotificationCenter>();
    platform->accessibility = std::make_shared<WaylandAccessibility>(session);
    platform->accessibilityObservation =
        std::make_shared<WaylandAccessibilityObservation>(session, platform->runLoop);
    platform->windowServer = std::make_shared<WaylandWindowServer>(session);
    platform->workspace = std::make_shared<WaylandWorkspace>(session, platform->bundles,
                                                             platform->workspaceCenter, platform->runLoop);
    platform->screenCapture = std::make_shared<WaylandScreenCapture>();
    platform->keys = WaylandKeys::open(connection, platform->runLoop);

    PlatformServices& services = platform->services;
    // The shared Linux services go in first, so an assignment below wins wherever both fill the
    // same field. The default center is passed here and assigned again below, so both sides post
    // to and observe one object.
    addLinuxDesktopServices(services, defaultCenter, std::move(preferences));
    services.mainRunLoop = platform->runLoop;
    services.accessibility = platform->accessibility;
    services.accessibilityObservation = platform->accessibilityObservation;
    services.windowServer = platform->windowServer;
    services.workspace = platform->workspace;
    services.defaultNotificationCenter = defaultCenter;
    services.distributedNotificationCenter = distributedCenter;
    // The file manager and the workspace are given the same bundles object, so both work from one
    // view of the installed applications.
    services.fileManager =
        std::make_shared<XdgApplicationFileManager>(std::make_shared<PosixFileManager>(), platform->bundles);
    services.alertSound = std::make_shared<QtAlertSound>();
    services.dynamicLoader = std::make_shared<PosixDynamicLoader>();
    services.screenCapture = platform->screenCapture;
    services.systemInformation =
        std::make_shared<WaylandSystemInformation>(std::make_shared<PosixSystemInformation>(), connection);
    services.currentProcessIdentifier = session->ownApplicationIdentifier();
    services.wording = &waylandDesktopWording();
    // The field defaults to true; false makes the delegate build its private focus service in the
    // form that is not on this desktop.
    services.hasPrivateWindowFocus = false;
    services.eventTaps = platform->keys.eventTaps;
    services.overlayPanelFactory = waylandOverlayPanelFactory(connection, platform->workspace);
    return platform;
}

std::optional<DesktopPlatform> openWaylandDesktop() {
    // The unique_ptr becomes a shared_ptr here, because the desktop and the attachEngine closure
    // both hold on to the platform.
    std::shared_ptr<WaylandPlatform> platform = WaylandPlatform::open();
    if (!platform) {
        const char* display = std::getenv("WAYLAND_DISPLAY");
        // Inserting a null char pointer into a stream is undefined, so an unset variable is
        // printed as empty text.
        std::cerr << "wendlo: cannot use the Wayland compositor at " << (display ? display : "") << "\n";
        return std::nullopt;
    }
    DesktopPlatform desktop{platform->services, platform, {}, {}};
    desktop.setEventTracking = qtLoopEventTracking(platform->runLoop);
    // Holding the platform strongly keeps the taps valid whenever this is called. The binding
    // leaves nothing to cancel, hence the empty subscription.
    desktop.attachEngine = [platform](const WendloApplicationDelegate& delegate) {
        bindWaylandKeysToEngine(*platform->keys.eventTaps, delegate);
        return Subscription();
    };
    // Held weakly, so this closure does not prolong the life of the taps; a gesture that arrives
    // after they are gone is dropped.
    desktop.performGesture = [taps = std::weak_ptr<WaylandEventTapSystem>(platform->keys.eventTaps)](
                                 DesktopGesture gesture, const WendloApplicationDelegate& delegate) {
        if (auto strong = taps.lock()) {
            performDesktopGesture(*strong, delegate, gesture);
        }
    };
    return desktop;
}

} // namespace wendlo
