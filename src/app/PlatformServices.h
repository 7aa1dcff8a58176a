#pragma once

#include "app/updates/Updater.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilityObservation.h"
#include "platform/AlertSound.h"
#include "platform/ApplicationWindows.h"
#include "platform/DesktopWording.h"
#include "platform/DynamicLoader.h"
#include "platform/EventTap.h"
#include "platform/FileManager.h"
#include "platform/HeldShortcuts.h"
#include "platform/LoginItemService.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/RunLoop.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/SharedApplication.h"
#include "platform/SystemInformation.h"
#include "platform/UserDefaults.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// Every platform interface the engine uses, put together once by the desktop's builder: the simulated
// desktop's (`SimulatedPlatform`) for the demo and the tests, the X11 desktop's (`X11Platform`)
// otherwise. The set is complete: nothing in the engine stands in for a missing part.
struct PlatformServices {
    std::shared_ptr<RunLoop> mainRunLoop;
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<AccessibilityObservation> accessibilityObservation;
    std::shared_ptr<WindowServer> windowServer;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<EventTapSystem> eventTaps;
    std::shared_ptr<NotificationCenter> defaultNotificationCenter;
    std::shared_ptr<NotificationCenter> distributedNotificationCenter;
    std::shared_ptr<UserDefaults> userDefaults;
    std::shared_ptr<SharedApplication> application;
    std::shared_ptr<FileManager> fileManager;
    std::shared_ptr<AlertSound> alertSound;
    std::shared_ptr<DynamicLoader> dynamicLoader;
    std::shared_ptr<LoginItemService> loginItems;
    std::shared_ptr<ScreenCapture> screenCapture;
    // Diagnostics: where "Copy Diagnostics" writes, and what the report says of the machine.
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<const SystemInformation> systemInformation;
    // The software-update component.
    std::shared_ptr<Updater> updater;
    // The main screen's backing scale factor; none without a main screen.
    std::function<std::optional<double>()> mainScreenBackingScaleFactor;
    // The program's own windows; every window of the program reports to this one list.
    std::shared_ptr<ApplicationWindowList> applicationWindows;
    ProcessIdentifier currentProcessIdentifier = 0;
    std::string privateFrameworkPath;  // empty: the platform's own path
    bool hasPrivateWindowFocus = true; // false: a desktop without the private framework (X11)
    // A platform whose panel keeps what it drew while it is down and whose captures stay current in
    // the background (X11 with Damage) has the previews of every window taken at launch, and the next
    // Option-Tab's switcher drawn ahead at launch, after each dismissal and after each change of the
    // windows: a press then only shows it.
    bool drawsSwitcherAhead = false;
    // On such a platform: tells of every change to what the next switcher lists (a window opened,
    // closed, retitled, minimised or restored, another one active), so it is drawn ahead again.
    std::function<Subscription(std::function<void()>)> observeSwitcherWindowChanges;
    // The overlay's screens, pointer and panel.
    std::shared_ptr<Screens> screens;
    std::shared_ptr<PointerLocation> pointerLocation;
    SwitcherOverlayPanelFactory overlayPanelFactory;
    // The desktop's own words in the program's windows, and the shortcuts another program keeps (none
    // where nothing can keep them).
    const DesktopWording* wording = &macDesktopWording();
    std::shared_ptr<HeldShortcuts> heldShortcuts;
    // Where a person changes what a grant depends on; none: the capability's System Settings pane.
    std::function<void(PermissionCapability)> openPermissionSettings;
};

// The name of the first service `services` lacks (its field's name above); none when the set is
// complete. The optional parts (a backing scale factor, the window changes, the held shortcuts, the
// permission settings opener) are not asked for.
std::optional<std::string_view> missingPlatformService(const PlatformServices& services);

} // namespace wendlo
