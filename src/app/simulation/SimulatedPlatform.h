#pragma once

#include "app/PlatformServices.h"
#include "app/simulation/Scenario.h"
#include "platform/InMemoryNotificationCenter.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedEventSystem.h"
#include "platform/simulated/SimulatedKeyboard.h"
#include "platform/simulated/SimulatedRunLoop.h"
#include "platform/simulated/SimulatedScreenCapture.h"
#include "platform/simulated/SimulatedSharedApplication.h"
#include "platform/simulated/SimulatedWorkspace.h"

#include <memory>

namespace wendlo {

// A whole simulated login session laid out from a scenario, the one builder of the simulated
// desktop's services: the desktop and every simulated platform interface over it, plus the keyboard a
// script types on. Only the dynamic loader is real: the private window-server framework is looked
// for with dlopen, and is absent on this system. The overlay's panel records what it was asked to
// do; the simulation sets the Qt one (`services.overlayPanelFactory`) when it renders the overlay.
struct SimulatedPlatform {
    // Copies what it needs out of the scenario into the simulated objects through their setters,
    // after every member below has been built.
    explicit SimulatedPlatform(const Scenario& scenario);

    // The parts the simulation and the tests reach by their own type; each is also in `services`.
    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>(runLoop);
    std::shared_ptr<SimulatedWorkspace> workspace = std::make_shared<SimulatedWorkspace>(desktop);
    std::shared_ptr<SimulatedEventSystem> eventSystem = std::make_shared<SimulatedEventSystem>(desktop);
    std::shared_ptr<SimulatedKeyboard> keyboard = std::make_shared<SimulatedKeyboard>(eventSystem, runLoop);
    std::shared_ptr<InMemoryNotificationCenter> defaultCenter =
        std::make_shared<InMemoryNotificationCenter>();
    std::shared_ptr<SimulatedSharedApplication> application =
        std::make_shared<SimulatedSharedApplication>(desktop, defaultCenter);
    std::shared_ptr<SimulatedScreenCapture> screenCapture = std::make_shared<SimulatedScreenCapture>(desktop);
    // The complete set, as the engine runs on it.
    PlatformServices services;
};

} // namespace wendlo
