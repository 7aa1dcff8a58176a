/*
 * Checks that a platform with a required service missing is recognised and the service named. The
 * simulated desktop supplies a complete set of services, and the tests take parts out of copies of
 * it and ask missingPlatformService for its verdict: the name of a missing part, or nullopt when
 * the set will do.
 */
#include "app/PlatformServices.h"
#include "app/simulation/SimulatedPlatform.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

// The result is dereferenced without a check, so this text has to stay a valid scenario. Empty
// lists are enough, since the tests look at the services and not at windows.
Scenario emptyScenario() {
    return *parseScenario(R"({"applications": [], "windows": []})", "empty.json");
}

TEST(PlatformServicesTest, TheSimulatedDesktopsBuilderGivesACompleteSet) {
    const SimulatedPlatform platform(emptyScenario());
    EXPECT_EQ(missingPlatformService(platform.services), std::nullopt);
}

// Each required part, taken away from a complete set, is the one named; the optional ones are not
// asked for.
TEST(PlatformServicesTest, AMissingServiceIsNamed) {
    const SimulatedPlatform platform(emptyScenario());
    const std::pair<std::string_view, std::function<void(PlatformServices&)>> cases[] = {
        {"mainRunLoop", [](PlatformServices& set) { set.mainRunLoop.reset(); }},
        {"accessibility", [](PlatformServices& set) { set.accessibility.reset(); }},
        {"eventTaps", [](PlatformServices& set) { set.eventTaps.reset(); }},
        {"distributedNotificationCenter",
         [](PlatformServices& set) { set.distributedNotificationCenter.reset(); }},
        {"loginItems", [](PlatformServices& set) { set.loginItems.reset(); }},
        {"pasteboard", [](PlatformServices& set) { set.pasteboard.reset(); }},
        {"systemInformation", [](PlatformServices& set) { set.systemInformation.reset(); }},
        {"updater", [](PlatformServices& set) { set.updater.reset(); }},
        {"screens", [](PlatformServices& set) { set.screens.reset(); }},
        {"pointerLocation", [](PlatformServices& set) { set.pointerLocation.reset(); }},
        {"overlayPanelFactory", [](PlatformServices& set) { set.overlayPanelFactory = nullptr; }},
        {"wording", [](PlatformServices& set) { set.wording = nullptr; }},
    };
    for (const auto& [name, remove] : cases) {
        // A fresh copy for each case keeps the removals apart. Without it, the second case would
        // lack mainRunLoop as well as accessibility, and the name returned would depend on the
        // order of the checks.
        PlatformServices services = platform.services;
        remove(services);
        EXPECT_EQ(missingPlatformService(services), std::optional(name)) << name;
    }
    // The four optional parts are removed together from one copy, so nullopt clears them all in a
    // single check.
    PlatformServices optional = platform.services;
    optional.mainScreenBackingScaleFactor = nullptr;
    optional.heldShortcuts.reset();
    optional.openPermissionSettings = nullptr;
    optional.observeSwitcherWindowChanges = nullptr;
    EXPECT_EQ(missingPlatformService(optional), std::nullopt);
}

} // namespace
} // namespace wendlo
