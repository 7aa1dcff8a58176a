#pragma once

#include "app/PlatformServices.h"
#include "app/simulation/Scenario.h"
#include "app/updates/OfflineUpdater.h"
#include "platform/InMemoryNotificationCenter.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedAccessibilityObservation.h"
#include "platform/simulated/SimulatedAlertSound.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedEventSystem.h"
#include "platform/simulated/SimulatedFileManager.h"
#include "platform/simulated/SimulatedKeyboard.h"
#include "platform/simulated/SimulatedLoginItemService.h"
#include "platform/simulated/SimulatedPasteboard.h"
#include "platform/simulated/SimulatedRunLoop.h"
#include "platform/simulated/SimulatedScreenCapture.h"
#include "platform/simulated/SimulatedScreens.h"
#include "platform/simulated/SimulatedSharedApplication.h"
#include "platform/simulated/SimulatedSwitcherOverlayPanel.h"
#include "platform/simulated/SimulatedSystemInformation.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "platform/simulated/SimulatedWindowServer.h"
#include "platform/simulated/SimulatedWorkspace.h"

#include <memory>

namespace wendlo {

// A whole simulated login session laid out from a scenario: the desktop and every simulated platform
// interface over it, plus the keyboard a script types on. Only the dynamic loader is real: the private
// window-server framework is looked for with dlopen, and is absent on this system.
struct SimulatedPlatform {
    explicit SimulatedPlatform(const Scenario& scenario);

    PlatformServices services() const;

    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>(runLoop);
    std::shared_ptr<SimulatedAccessibility> accessibility = std::make_shared<SimulatedAccessibility>(desktop);
    std::shared_ptr<SimulatedAccessibilityObservation> accessibilityObservation =
        std::make_shared<SimulatedAccessibilityObservation>(desktop);
    std::shared_ptr<SimulatedWindowServer> windowServer = std::make_shared<SimulatedWindowServer>(desktop);
    std::shared_ptr<SimulatedWorkspace> workspace = std::make_shared<SimulatedWorkspace>(desktop);
    std::shared_ptr<SimulatedEventSystem> eventSystem = std::make_shared<SimulatedEventSystem>(desktop);
    std::shared_ptr<SimulatedKeyboard> keyboard = std::make_shared<SimulatedKeyboard>(eventSystem, runLoop);
    std::shared_ptr<InMemoryNotificationCenter> defaultCenter =
        std::make_shared<InMemoryNotificationCenter>();
    std::shared_ptr<InMemoryNotificationCenter> distributedCenter =
        std::make_shared<InMemoryNotificationCenter>();
    std::shared_ptr<SimulatedUserDefaults> userDefaults = std::make_shared<SimulatedUserDefaults>();
    std::shared_ptr<SimulatedSharedApplication> application =
        std::make_shared<SimulatedSharedApplication>(desktop, defaultCenter);
    std::shared_ptr<SimulatedFileManager> fileManager = std::make_shared<SimulatedFileManager>(desktop);
    std::shared_ptr<SimulatedAlertSound> alertSound = std::make_shared<SimulatedAlertSound>(desktop);
    std::shared_ptr<SimulatedPasteboard> pasteboard = std::make_shared<SimulatedPasteboard>();
    std::shared_ptr<SimulatedSystemInformation> systemInformation =
        std::make_shared<SimulatedSystemInformation>("Version 15.2 (Build 24C101)", "Mac15,3");
    std::shared_ptr<SimulatedScreenCapture> screenCapture = std::make_shared<SimulatedScreenCapture>(desktop);
    std::shared_ptr<DynamicLoader> dynamicLoader;
    std::shared_ptr<SimulatedLoginItemService> loginItems = std::make_shared<SimulatedLoginItemService>();
    std::shared_ptr<ApplicationWindowList> applicationWindows = std::make_shared<ApplicationWindowList>();
    std::shared_ptr<SimulatedScreens> screens = std::make_shared<SimulatedScreens>(desktop);
    // A check finds the running version the newest: the simulated desktop reads no feed.
    std::shared_ptr<OfflineUpdater> updater;
    // A panel that records what it was asked to do; the simulation sets the Qt one when it renders
    // the overlay.
    SwitcherOverlayPanelFactory overlayPanelFactory = [](std::shared_ptr<const SwitcherOverlayViewModel>) {
        return std::make_shared<SimulatedSwitcherOverlayPanel>();
    };
};

} // namespace wendlo
