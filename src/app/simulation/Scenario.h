#pragma once

#include "platform/Expected.h"
#include "platform/LoginItemService.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// An application bundle in one of the folders the launcher searches, running or not.
struct InstalledApplicationBundle {
    std::string path;                       // e.g. "/Applications/Safari.app"
    std::optional<std::string> displayName; // the Finder's name when it differs from the file name
};

// The login-item registry at the start, and the failures it answers with.
struct LoginItemScenario {
    LoginItemStatus status = LoginItemStatus::notRegistered;
    bool requiresApproval = false;
    std::optional<std::string> registerFailure;
    std::optional<std::string> unregisterFailure;
};

// How the simulated screen capture behaves: how long each request takes and what fails.
struct ScenarioScreenCapture {
    double latency = 0.004; // seconds of virtual time per inventory request and per screenshot
    bool inventoryFails = false;
    std::set<WindowIdentifier> absentWindows;   // left out of the inventory
    std::set<WindowIdentifier> failingCaptures; // their screenshots fail
};

// A whole desktop described as data: what a scenario file holds.
struct Scenario {
    std::vector<SimulatedScreen> screens;
    Point pointerLocation;
    bool accessibilityGranted = true;
    bool screenRecordingGranted = false;
    ProcessIdentifier currentProcessIdentifier = 0;
    std::vector<SimulatedApplication> applications;
    std::vector<SimulatedWindow> windows; // front to back
    std::vector<InstalledApplicationBundle> installedApplications;
    std::optional<ProcessIdentifier> frontmostProcessIdentifier;
    LoginItemScenario loginItem;
    ScenarioScreenCapture screenCapture;
};

// A scenario, or why the file could not be one: "FILE: PATH.OF.FIELD: what was expected".
Expected<Scenario> parseScenario(std::string_view text, std::string_view fileName);
Expected<Scenario> loadScenarioFile(const std::string& path);

// Lays the scenario's applications, windows, screens, pointer, grants and focus onto an empty desktop.
void applyScenario(const Scenario& scenario, SimulatedDesktop& desktop);

} // namespace wendlo
