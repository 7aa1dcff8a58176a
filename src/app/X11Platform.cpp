/*
 * Assembles the X11 platform in dependency order. `open` connects the session, builds the adapters
 * over it, joins them with callbacks and lets `completeServices` gather them into the engine's
 * set. The callbacks between adapters hold their targets weakly and do nothing, or answer an empty
 * or neutral value, once the target is gone. `openX11Desktop` wraps the platform for the program
 * and supplies the function that later binds the keyboard to an engine.
 */
#include "app/X11Platform.h"

#include "app/LinuxDesktopServices.h"
#include "app/WendloApplicationDelegate.h"
#include "app/X11KeyboardBinding.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "platform/posix/PosixDynamicLoader.h"
#include "platform/posix/PosixFileManager.h"
#include "platform/posix/PosixSystemInformation.h"
#include "platform/x11/X11DesktopWording.h"
#include "platform/x11/X11SystemInformation.h"
#include "settings/SettingsNavigation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <iostream>
#include <string_view>

namespace wendlo {

// The order of construction matters: an adapter that another one captures must exist first, and
// `completeServices` comes last because it copies the members as they stand. A display that cannot
// be reached answers null before anything else is built.
std::unique_ptr<X11Platform> X11Platform::open(const std::string& displayName,
                                               std::shared_ptr<UserDefaults> preferences) {
    auto session = X11Session::open(displayName);
    if (!session) {
        return nullptr;
    }
    auto platform = std::make_unique<X11Platform>();
    platform->runLoop = QtRunLoop::make();
    platform->runLoop->installForTasks();
    platform->session = session;
    // The program's own windows are the toolkit's: known by its connection, not by what they claim.
    // Both then opened $DISPLAY; a session of another display shares no windows with the toolkit.
    auto* toolkit = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (toolkit && displayName.empty()) {
        session->adoptOwnConnection(toolkit->connection());
    }
    platform->bundles = std::make_shared<XdgApplicationBundles>();
    // Three separate centres, so a post on one is not seen by observers of another. The default
    // and distributed ones have no member here and live on through the objects they are handed to.
    const auto defaultCenter = std::make_shared<InMemoryNotificationCenter>();
    // Shared by the workspace adapter and the logind monitor, so observers of this one centre hear
    // both.
    platform->workspaceCenter = std::make_shared<InMemoryNotificationCenter>();
    const auto distributedCenter = std::make_shared<InMemoryNotificationCenter>();
    platform->accessibilityObservation =
        std::make_shared<X11AccessibilityObservation>(session, platform->runLoop);
    platform->windowServer = std::make_shared<X11WindowServer>(session);
    platform->workspace = std::make_shared<X11Workspace>(session, platform->bundles,
                                                         platform->workspaceCenter, platform->runLoop);
    platform->alertSound = std::make_shared<X11AlertSound>(session->sharedConnection());
    platform->fileManager =
        std::make_shared<XdgApplicationFileManager>(std::make_shared<PosixFileManager>(), platform->bundles);
    // The taps work on the session's own connection and root window. The window manager's name is
    // looked up at each call, not stored, and is empty once the session is gone.
    platform->eventTaps = std::make_shared<X11EventTapSystem>(
        session->connection().connection(), session->connection().root(), platform->runLoop,
        [weakSession = std::weak_ptr<X11Session>(session)] {
            const auto strong = weakSession.lock();
            return strong ? strong->windowManagerName() : std::string();
        },
        session->sharedConnection());
    // Built after the taps because its two callbacks capture them: the first asks whether they
    // deny every shortcut, the second has them try again. Captured any earlier, the weak pointers
    // would be empty and stay so, and denial would read as false for good.
    platform->accessibility = std::make_shared<X11Accessibility>(
        session,
        [weakTaps = std::weak_ptr<X11EventTapSystem>(platform->eventTaps)] {
            const auto taps = weakTaps.lock();
            return taps && taps->deniesEveryShortcut();
        },
        [weakTaps = std::weak_ptr<X11EventTapSystem>(platform->eventTaps)] {
            if (auto taps = weakTaps.lock()) {
                taps->retryShortcuts();
            }
        });
    // The notice reaches the connection through a weak pointer, so the taps' callback does not
    // keep the connection open.
    platform->eventTaps->setSynchronousReplyNotice(
        [weakConnection = std::weak_ptr<X11Connection>(session->sharedConnection())] {
            if (auto connection = weakConnection.lock()) {
                connection->noteSynchronousReply();
            }
        });
    // Gives the session the time of the taps' last event. With the taps gone it falls back to
    // XCB_CURRENT_TIME, the protocol's zero value for "now".
    session->setUserInput(
        [weakTaps = std::weak_ptr<X11EventTapSystem>(platform->eventTaps)] {
            const auto taps = weakTaps.lock();
            return taps ? taps->lastEventTime() : xcb_timestamp_t{XCB_CURRENT_TIME};
        },
        platform->runLoop);
    // The subscription is kept in a member because delivery to the taps lasts only as long as it
    // does. As a local it would end when `open` returns.
    platform->eventTapEvents = session->connection().observeEvents(
        [weakTaps = std::weak_ptr<X11EventTapSystem>(platform->eventTaps)](const xcb_generic_event_t& event) {
            if (auto taps = weakTaps.lock()) {
                taps->handleEvent(event);
            }
        });
    // Made after the taps, which it reads. The link back, set just below, is weak, so the taps do
    // not keep this object alive.
    platform->heldShortcuts = std::make_shared<X11HeldShortcuts>(
        platform->eventTaps, [weakSession = std::weak_ptr<X11Session>(session)] {
            const auto strong = weakSession.lock();
            return strong ? strong->windowManagerName() : std::string();
        });
    // A change in the denied shortcuts refreshes the held list, so what the settings and the
    // diagnostics read from it follows the taps.
    platform->eventTaps->setDeniedShortcutsChanged(
        [weakHeld = std::weak_ptr<X11HeldShortcuts>(platform->heldShortcuts)] {
            if (auto held = weakHeld.lock()) {
                held->refresh();
            }
        });
    platform->screenCapture = X11ScreenCapture::make(session, platform->runLoop);
    platform->dynamicLoader = std::make_shared<PosixDynamicLoader>();
    // Takes the same workspace centre as the workspace adapter, plus the distributed centre that
    // also goes into the services.
    platform->logind = std::make_unique<LogindSessionMonitor>(platform->workspaceCenter, distributedCenter);
    // Last on purpose: a member assigned after this call would still be null in `services`.
    platform->services = platform->completeServices(defaultCenter, distributedCenter, std::move(preferences));
    return platform;
}

// Copies the adapters into the engine's set. It needs every adapter member it reads to be built
// already; only `panelWindowMapping` is created on the way, by `overlayPanelMaker`.
PlatformServices X11Platform::completeServices(std::shared_ptr<NotificationCenter> defaultCenter,
                                               std::shared_ptr<NotificationCenter> distributedCenter,
                                               std::shared_ptr<UserDefaults> preferences) {
    PlatformServices services;
    // Runs first, so the assignments below win over a value it may have set for the same field.
    // `services.application` is not assigned below, yet the permission opener reads it, so it has
    // to be in place from here.
    addLinuxDesktopServices(services, defaultCenter, std::move(preferences));
    services.mainRunLoop = runLoop;
    services.accessibility = accessibility;
    services.accessibilityObservation = accessibilityObservation;
    services.windowServer = windowServer;
    services.workspace = workspace;
    services.eventTaps = eventTaps;
    services.defaultNotificationCenter = defaultCenter;
    services.distributedNotificationCenter = distributedCenter;
    services.fileManager = fileManager;
    services.alertSound = alertSound;
    services.dynamicLoader = dynamicLoader;
    services.screenCapture = screenCapture;
    // The panel factory gets the X11 maker, so the switcher's panels share this platform's single
    // window mapping.
    services.overlayPanelFactory = qtOverlayPanelFactory(workspace, {}, {}, overlayPanelMaker());
    services.drawsSwitcherAhead = true;
    services.observeSwitcherWindowChanges =
        [session = std::weak_ptr<X11Session>(session)](std::function<void()> changed) -> Subscription {
        // With the session gone the caller gets an empty subscription and `changed` is never
        // called.
        auto strong = session.lock();
        if (!strong) {
            return {};
        }
        return strong->observeChanges([changed = std::move(changed)](const X11SessionChange& change) {
            // The stacking order is not the switcher's: it lists windows by recency.
            if (change.kind != X11SessionChange::Kind::stackingChanged) {
                // Raising a window without any other change therefore causes no call, while a
                // change of another kind calls `changed` once.
                changed();
            }
        });
    };
    services.currentProcessIdentifier = session->ownApplicationIdentifier();
    services.wording = &x11DesktopWording();
    services.hasPrivateWindowFocus = false;
    services.heldShortcuts = heldShortcuts;
    services.systemInformation = std::make_shared<X11SystemInformation>(
        std::make_shared<PosixSystemInformation>(), session, heldShortcuts,
        [capture = std::weak_ptr<X11ScreenCapture>(screenCapture)] {
            // Asked again each time a report is made, so the answer is current; a capture adapter
            // that is gone counts as no access.
            const auto strong = capture.lock();
            return strong && strong->preflightScreenCaptureAccess();
        });
    // No grant here has a settings pane: what the window manager keeps is freed in its own
    // configuration, which Wendlo's Shortcuts pane spells out.
    services.openPermissionSettings =
        [center = std::weak_ptr<NotificationCenter>(defaultCenter),
         application = std::weak_ptr<SharedApplication>(services.application)](PermissionCapability) {
            const auto strongCenter = center.lock();
            const auto strongApplication = application.lock();
            // Both are needed to open the window, so if either is gone the request is dropped. The
            // capability is ignored: Accessibility and Screen Recording both lead to the Shortcuts
            // pane.
            if (strongCenter && strongApplication) {
                openSettingsWindow(SettingsPane::shortcuts, *strongCenter, *strongApplication);
            }
        };
    return services;
}

QtOverlayPanel::Maker X11Platform::overlayPanelMaker() {
    // Created once and reused, so makers from later calls share the same mapping instead of
    // installing a second one. It needs `session` to be set.
    if (!panelWindowMapping) {
        panelWindowMapping = std::make_shared<X11SessionPanelWindowMapping>(session);
    }
    return X11SwitcherOverlayPanel::maker(panelWindowMapping);
}

std::optional<DesktopPlatform> openX11Desktop() {
    // Becomes shared here because the desktop and its `attachEngine` function both hold the
    // platform. A null result stays null through the conversion.
    std::shared_ptr<X11Platform> platform = X11Platform::open();
    if (!platform) {
        std::cerr << "wendlo: cannot reach the X display " << qgetenv("DISPLAY").toStdString() << "\n";
        return std::nullopt;
    }
    // The desktop takes the services and also the platform that owns the adapters, because several
    // callbacks in the services hold those adapters only weakly and would fall silent without an
    // owner.
    DesktopPlatform desktop{platform->services, platform, {}, {}};
    desktop.setEventTracking = qtLoopEventTracking(platform->runLoop);
    // Called once an engine exists, as the shortcuts come from its preferences. The caller must
    // keep the returned subscription, or later preference changes no longer reach the taps.
    desktop.attachEngine = [platform](const WendloApplicationDelegate& delegate) {
        return bindKeyboardToEngine(platform->eventTaps, delegate);
    };
    return desktop;
}

} // namespace wendlo
