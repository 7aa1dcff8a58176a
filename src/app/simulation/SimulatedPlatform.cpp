/*
 * Builds the set of services the engine runs on, from a scenario. The desktop is the shared model:
 * the scenario is laid onto it first, and most services are then thin objects over that one
 * desktop, so a change made through one can be seen through another. Objects that are also members
 * of the platform are put into the services as the same shared pointers, which lets a script act
 * on exactly what the engine uses.
 */
#include "app/simulation/SimulatedPlatform.h"

#include "app/updates/OfflineUpdater.h"
#include "platform/posix/PosixDynamicLoader.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedAccessibilityObservation.h"
#include "platform/simulated/SimulatedAlertSound.h"
#include "platform/simulated/SimulatedFileManager.h"
#include "platform/simulated/SimulatedLoginItemService.h"
#include "platform/simulated/SimulatedPasteboard.h"
#include "platform/simulated/SimulatedScreens.h"
#include "platform/simulated/SimulatedSwitcherOverlayPanel.h"
#include "platform/simulated/SimulatedSystemInformation.h"
#include "platform/simulated/SimulatedUserDefaults.h"
#include "platform/simulated/SimulatedWindowServer.h"

namespace wendlo {

namespace {

// The failures are passed on as optionals; an absent one stays absent.
std::shared_ptr<SimulatedLoginItemService> loginItemsOf(const Scenario& scenario) {
    auto loginItems = std::make_shared<SimulatedLoginItemService>();
    loginItems->setStatus(scenario.loginItem.status);
    loginItems->setRequiresApproval(scenario.loginItem.requiresApproval);
    loginItems->setRegisterFailure(scenario.loginItem.registerFailure);
    loginItems->setUnregisterFailure(scenario.loginItem.unregisterFailure);
    return loginItems;
}

} // namespace

// The members were built by their initialisers in declaration order before this body runs, so the
// desktop and the objects made from it already exist.
SimulatedPlatform::SimulatedPlatform(const Scenario& scenario) {
    applyScenario(scenario, *desktop);
    screenCapture->setLatency(scenario.screenCapture.latency);
    screenCapture->setShareableContentFails(scenario.screenCapture.inventoryFails);
    // The two sets are independent: a window may be missing from the inventory, fail its
    // screenshot, or both.
    for (WindowIdentifier window : scenario.screenCapture.absentWindows) {
        screenCapture->setAbsentFromShareableContent(window, true);
    }
    for (WindowIdentifier window : scenario.screenCapture.failingCaptures) {
        screenCapture->setCaptureFails(window, true);
    }

    services.mainRunLoop = runLoop;
    services.accessibility = std::make_shared<SimulatedAccessibility>(desktop);
    services.accessibilityObservation = std::make_shared<SimulatedAccessibilityObservation>(desktop);
    services.windowServer = std::make_shared<SimulatedWindowServer>(desktop);
    services.workspace = workspace;
    services.eventTaps = eventSystem;
    services.defaultNotificationCenter = defaultCenter;
    // A separate centre from the default one, so a notification posted to one does not reach
    // observers of the other.
    services.distributedNotificationCenter = std::make_shared<InMemoryNotificationCenter>();
    // Must be set before the updater is made below, which receives this same object.
    services.userDefaults = std::make_shared<SimulatedUserDefaults>();
    services.application = application;
    services.fileManager = std::make_shared<SimulatedFileManager>(desktop);
    services.alertSound = std::make_shared<SimulatedAlertSound>(desktop);
    services.dynamicLoader = std::make_shared<PosixDynamicLoader>();
    services.loginItems = loginItemsOf(scenario);
    services.screenCapture = screenCapture;
    services.pasteboard = std::make_shared<SimulatedPasteboard>();
    services.systemInformation =
        std::make_shared<SimulatedSystemInformation>("Version 15.2 (Build 24C101)", "Mac15,3");
    // A check finds the running version the newest: the simulated desktop reads no feed.
    services.updater = std::make_shared<OfflineUpdater>(services.userDefaults, WENDLO_VERSION);
    // The primary screen holds the menu bar, and the simulated session has no key window elsewhere.
    services.mainScreenBackingScaleFactor = [desktop = std::weak_ptr<SimulatedDesktop>(desktop)]() {
        // The weak pointer means that this function does not keep the desktop alive. It answers
        // nothing once the desktop is gone or when it has no screens; otherwise the first screen
        // counts as the primary one.
        auto model = desktop.lock();
        return model && !model->screens().empty() ? std::optional(model->screens().front().backingScaleFactor)
                                                  : std::nullopt;
    };
    services.applicationWindows = std::make_shared<ApplicationWindowList>();
    // Read after the scenario has been applied, from the desktop rather than from the scenario.
    services.currentProcessIdentifier = desktop->currentProcessIdentifier();
    auto screens = std::make_shared<SimulatedScreens>(desktop);
    // One object answers for both the screens and the pointer.
    services.screens = screens;
    services.pointerLocation = screens;
    // The view model is ignored, since this panel draws nothing, and each call makes a new panel.
    // A replacement factory has to be set before the engine is built from these services.
    services.overlayPanelFactory = [](std::shared_ptr<const SwitcherOverlayViewModel>) {
        return std::make_shared<SimulatedSwitcherOverlayPanel>();
    };
}

} // namespace wendlo
