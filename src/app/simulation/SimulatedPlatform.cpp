#include "app/simulation/SimulatedPlatform.h"

#include "platform/posix/PosixDynamicLoader.h"

namespace wendlo {

SimulatedPlatform::SimulatedPlatform(const Scenario& scenario)
    : dynamicLoader(std::make_shared<PosixDynamicLoader>()),
      updater(std::make_shared<OfflineUpdater>(userDefaults, WENDLO_VERSION)) {
    applyScenario(scenario, *desktop);
    loginItems->setStatus(scenario.loginItem.status);
    loginItems->setRequiresApproval(scenario.loginItem.requiresApproval);
    loginItems->setRegisterFailure(scenario.loginItem.registerFailure);
    loginItems->setUnregisterFailure(scenario.loginItem.unregisterFailure);
    screenCapture->setLatency(scenario.screenCapture.latency);
    screenCapture->setShareableContentFails(scenario.screenCapture.inventoryFails);
    for (WindowIdentifier window : scenario.screenCapture.absentWindows) {
        screenCapture->setAbsentFromShareableContent(window, true);
    }
    for (WindowIdentifier window : scenario.screenCapture.failingCaptures) {
        screenCapture->setCaptureFails(window, true);
    }
}

PlatformServices SimulatedPlatform::services() const {
    PlatformServices services;
    services.mainRunLoop = runLoop;
    services.accessibility = accessibility;
    services.accessibilityObservation = accessibilityObservation;
    services.windowServer = windowServer;
    services.workspace = workspace;
    services.eventTaps = eventSystem;
    services.defaultNotificationCenter = defaultCenter;
    services.distributedNotificationCenter = distributedCenter;
    services.userDefaults = userDefaults;
    services.application = application;
    services.fileManager = fileManager;
    services.alertSound = alertSound;
    services.dynamicLoader = dynamicLoader;
    services.loginItems = loginItems;
    services.screenCapture = screenCapture;
    services.pasteboard = pasteboard;
    services.systemInformation = systemInformation;
    services.updater = updater;
    // The primary screen holds the menu bar, and the simulated session has no key window elsewhere.
    services.mainScreenBackingScaleFactor = [desktop = std::weak_ptr<SimulatedDesktop>(desktop)]() {
        auto model = desktop.lock();
        return model && !model->screens().empty() ? std::optional(model->screens().front().backingScaleFactor)
                                                  : std::nullopt;
    };
    services.applicationWindows = applicationWindows;
    services.currentProcessIdentifier = desktop->currentProcessIdentifier();
    services.screens = screens;
    services.pointerLocation = screens;
    services.overlayPanelFactory = overlayPanelFactory;
    return services;
}

} // namespace wendlo
