/*
 * Loads scenarios and runs scripted actions for the integration tests, turning a bad scenario,
 * script or action into a test failure. These functions return values, which rules out the fatal
 * ASSERT macros; they record the failure and answer something empty instead.
 */
#include "integration/DesktopScenarioTest.h"

namespace wendlo::testing {

Scenario defaultScenario() {
    Expected<Scenario> result = loadScenarioFile(WENDLO_SCENARIOS_DIR "/default.json");
    if (!result) {
        ADD_FAILURE() << result.failure().message();
        return {};
    }
    return std::move(*result);
}

Scenario scenarioFromJson(std::string_view json) {
    Expected<Scenario> result = parseScenario(json, "inline.json");
    if (!result) {
        ADD_FAILURE() << result.failure().message();
        return {};
    }
    return std::move(*result);
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> matching;
    for (const std::string& line : lines) {
        if (line.starts_with(prefix)) {
            matching.push_back(line);
        }
    }
    return matching;
}

void DesktopScenarioTest::startDesktop(const Scenario& scenario) {
    // The old desktop is destroyed before the new one is built; assigning alone would have both
    // alive for a moment.
    runner_.reset();
    runner_ = std::make_unique<SimulationRunner>(scenario);
    runner_->launch();
}

// Needs a started desktop.
std::vector<std::string> DesktopScenarioTest::act(std::string_view actions) {
    const Expected<std::vector<ScriptAction>> script =
        parseInlineActions(actions, SimulationRunner::keyCodeNamed);
    if (!script) {
        ADD_FAILURE() << script.failure().message();
        return {};
    }
    std::vector<std::string> lines;
    for (const ScriptAction& action : *script) {
        SimulationRunner::PerformedAction performed = runner_->perform(action);
        for (std::string& line : performed.lines) {
            lines.push_back(std::move(line));
        }
        // The lines of the failed action are already kept. The actions after it are skipped, since
        // they would run on a desktop in an unexpected state.
        if (!performed.outcome) {
            ADD_FAILURE() << action.text << ": " << performed.outcome.failure().message();
            break;
        }
    }
    return lines;
}

const SimulatedWindow& DesktopScenarioTest::windowTitled(std::string_view title) {
    for (const SimulatedWindow* window : desktop().windowsInOrder()) {
        if (window->title == title) {
            return *window;
        }
    }
    ADD_FAILURE() << "no window titled \"" << title << "\"";
    // Static, so that the reference returned stays valid after the failure.
    static const SimulatedWindow none;
    return none;
}

} // namespace wendlo::testing
