#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace wendlo::bench {

// A large made-up desktop as a scenario document, the same for the same counts: `windowCount`
// windows spread over `processCount` regular applications, plus Wendlo itself and the Dock. As on a
// real desktop, most windows are standard and on screen, every tenth is minimised, every
// twenty-fifth is a floating palette and every fiftieth a menu-bar extra, so the enumeration has
// windows to skip as well as to keep.
inline nlohmann::json generatedScenario(std::int64_t windowCount, std::int64_t processCount) {
    using Json = nlohmann::json;
    processCount = std::max<std::int64_t>(processCount, 1);
    constexpr std::int64_t firstProcess = 1000;
    Json applications = Json::array();
    Json installed = Json::array();
    applications.push_back({{"name", "Wendlo"},
                            {"processIdentifier", 300},
                            {"bundlePath", "/Applications/Wendlo.app"},
                            {"activationPolicy", "accessory"},
                            {"isWendlo", true}});
    applications.push_back({{"name", "Dock"},
                            {"processIdentifier", 90},
                            {"bundlePath", "/System/Library/CoreServices/Dock.app"},
                            {"activationPolicy", "accessory"}});
    for (std::int64_t process = 0; process < processCount; ++process) {
        const std::string name = "Application " + std::to_string(process);
        const std::string bundlePath = "/Applications/" + name + ".app";
        applications.push_back({{"name", name},
                                {"processIdentifier", firstProcess + process},
                                {"bundleIdentifier", "com.example.application" + std::to_string(process)},
                                {"bundlePath", bundlePath},
                                {"icon", "application" + std::to_string(process % 16)}});
        installed.push_back(bundlePath);
    }
    Json windows = Json::array();
    windows.push_back({{"application", "Dock"},
                       {"title", "Dock"},
                       {"bounds", {0, 912, 1512, 70}},
                       {"layer", 20},
                       {"accessible", false}});
    for (std::int64_t index = 0; index < windowCount; ++index) {
        const std::int64_t process = index % processCount;
        Json window = {
            {"application", firstProcess + process},
            {"title", "Document " + std::to_string(index) + " — Application " + std::to_string(process)},
            {"bounds",
             {(index % 97) * 11, 40 + (index / 97) % 60 * 7, 400 + index % 13 * 20, 300 + index % 17 * 15}}};
        if (index % 50 == 49) {
            window["layer"] = 25;
            window["subrole"] = "AXUnknown";
            window["title"] = "";
            window["bounds"] = {1000 + index % 20 * 24, 0, 24, 37};
        } else if (index % 25 == 24) {
            window["subrole"] = "AXFloatingWindow";
        } else if (index % 10 == 9) {
            window["state"] = "minimised";
        }
        windows.push_back(std::move(window));
    }
    return {{"permissions", {{"accessibility", true}, {"screenRecording", false}}},
            {"applications", std::move(applications)},
            {"windows", std::move(windows)},
            {"installedApplications", std::move(installed)},
            {"frontmost", "Application 0"}};
}

// How many of the generated windows the switcher shows: all but the floating palettes and the
// menu-bar extras (the minimised ones stay), the Dock's window being no application window.
inline std::size_t switchableWindowCount(std::int64_t windowCount) {
    std::size_t count = 0;
    for (std::int64_t index = 0; index < windowCount; ++index) {
        count += index % 50 != 49 && index % 25 != 24;
    }
    return count;
}

// The number of processes the benchmarks spread `windowCount` windows over: about twenty windows an
// application, so 5,000 windows come from 250 processes.
inline std::int64_t processCountFor(std::int64_t windowCount) {
    return std::max<std::int64_t>(1, windowCount / 20);
}

} // namespace wendlo::bench
