#pragma once

#include "app/simulation/Scenario.h"
#include "app/simulation/SimulationRunner.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo::testing {

// The demo's desktop, read from the scenarios folder of the source tree.
Scenario defaultScenario();
// A small desktop written inline as a scenario document.
Scenario scenarioFromJson(std::string_view json);

// Every line of `lines` that starts with `prefix`, in order.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, std::string_view prefix);

// Builds a whole desktop from a scenario and runs the engine on it wired and launched as the
// application does, so that a test drives it with a user's actions and reads back what they caused.
// A fresh desktop per test: nothing the engine learned survives into the next one.
class DesktopScenarioTest : public ::testing::Test {
protected:
    void startDesktop(const Scenario& scenario);

    // Applies each action of "A; B; …" (the lines of a simulation script) in turn and answers every
    // line they caused: log lines, overlay changes, "frontmost: …" and "beep". A line the script
    // cannot parse or apply fails the test.
    std::vector<std::string> act(std::string_view actions);

    // "APP — TITLE" of the focused window, "APP" for an application showing none.
    std::string frontmost() const { return runner_->frontmostDescription(); }
    // What the overlay shows now, as a transcript line; empty when nothing is shown.
    std::string overlayLine() const { return runner_->overlay().currentLine(); }
    Date now() const { return runner_->platform().runLoop->now(); }

    SimulationRunner& runner() { return *runner_; }
    SimulatedDesktop& desktop() { return *runner_->platform().desktop; }
    SimulatedEventSystem& eventSystem() { return *runner_->platform().eventSystem; }
    // The first window of the desktop with this title.
    const SimulatedWindow& windowTitled(std::string_view title);

private:
    std::unique_ptr<SimulationRunner> runner_;
};

// The same, on the default scenario.
class DefaultDesktopTest : public DesktopScenarioTest {
protected:
    void SetUp() override { startDesktop(defaultScenario()); }
};

} // namespace wendlo::testing
