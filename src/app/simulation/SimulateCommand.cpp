#include "app/simulation/SimulateCommand.h"

#include "app/simulation/SimulationRunner.h"

#include <fstream>
#include <sstream>

#ifndef WENDLO_DEFAULT_SCENARIO
#define WENDLO_DEFAULT_SCENARIO "scenarios/default.json"
#endif

namespace wendlo {

namespace {

constexpr const char* usage =
    "usage: wendlo simulate [--scenario FILE] [--script FILE | --actions \"A; B; ...\"]";

struct Options {
    std::string scenarioPath = WENDLO_DEFAULT_SCENARIO;
    std::string scriptPath;
    std::string inlineActions;
    bool hasInlineActions = false;
};

bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::ostream& errors) {
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const bool takesValue = argument == "--scenario" || argument == "--script" || argument == "--actions";
        if (!takesValue || index + 1 >= arguments.size()) {
            errors << (takesValue ? argument + " needs a value" : "unknown argument \"" + argument + "\"")
                   << "\n"
                   << usage << "\n";
            return false;
        }
        const std::string& value = arguments[++index];
        if (argument == "--scenario") {
            options.scenarioPath = value;
        } else if (argument == "--script") {
            options.scriptPath = value;
        } else {
            options.inlineActions = value;
            options.hasInlineActions = true;
        }
    }
    if (!options.scriptPath.empty() && options.hasInlineActions) {
        errors << "--script and --actions exclude each other\n" << usage << "\n";
        return false;
    }
    return true;
}

// Flushed at once, so that a long run shows each action as it happens.
void print(std::ostream& output, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        output << line << "\n";
    }
    output.flush();
}

} // namespace

int runSimulateCommand(const std::vector<std::string>& arguments, std::ostream& output,
                       std::ostream& errors) {
    Options options;
    if (!parseOptions(arguments, options, errors)) {
        return 1;
    }
    const ScenarioLoadResult scenario = loadScenarioFile(options.scenarioPath);
    if (!scenario.scenario) {
        errors << scenario.error << "\n";
        return 1;
    }

    ScriptParseResult script;
    std::string scriptName = "--actions";
    if (!options.scriptPath.empty()) {
        std::ifstream file(options.scriptPath, std::ios::binary);
        if (!file) {
            errors << options.scriptPath << ": cannot be read\n";
            return 1;
        }
        std::ostringstream contents;
        contents << file.rdbuf();
        scriptName = options.scriptPath;
        script = parseSimulationScript(contents.str(), scriptName, SimulationRunner::keyCodeNamed);
    } else if (options.hasInlineActions) {
        script = parseInlineActions(options.inlineActions, SimulationRunner::keyCodeNamed);
    }
    if (!script.error.empty()) {
        errors << script.error << "\n";
        return 1;
    }

    SimulationRunner runner(*scenario.scenario);
    output << "> launch " << options.scenarioPath << "\n";
    print(output, runner.launch());
    for (const ScriptAction& action : script.actions) {
        output << "> " << action.text << "\n";
        std::string error;
        print(output, runner.perform(action, error));
        if (!error.empty()) {
            errors << scriptName << ":" << action.lineNumber << ": " << printableInMessage(error) << "\n";
            return 1;
        }
    }
    output << "> quit\n";
    print(output, runner.terminate());
    return 0;
}

} // namespace wendlo
