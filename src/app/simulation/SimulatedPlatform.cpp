#include "app/simulation/SimulatedPlatform.h"

#include "platform/posix/PosixDynamicLoader.h"

namespace wendlo {

SimulatedPlatform::SimulatedPlatform(const Scenario& scenario)
    : dynamicLoader(std::make_shared<PosixDynamicLoader>()) {
    applyScenario(scenario, *desktop);
    loginItems->setStatus(scenario.loginItem.status);
    loginItems->setRequiresApproval(scenario.loginItem.requiresApproval);
    loginItems->setRegisterFailure(scenario.loginItem.registerFailure);
    loginItems->setUnregisterFailure(scenario.loginItem.unregisterFailure);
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
    services.currentProcessIdentifier = desktop->currentProcessIdentifier();
    return services;
}

} // namespace wendlo
