/*
 * Runs one scripted session on a simulated desktop and turns its result into an exit status. The
 * arguments become options, the scenario and the whole script are read and parsed, and only then
 * is the runner built, so an error in either input is reported before any action takes effect. The
 * runner then launches, performs the actions in order and terminates, handing back lines that are
 * printed after each step. The first failure goes to the error stream and ends the run with status
 * 1.
 */
#include "app/simulation/SimulateCommand.h"

#include "app/simulation/SimulationRunner.h"
#include "platform/posix/FileContents.h"

#include <QApplication>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#ifndef WENDLO_DEFAULT_SCENARIO
// The build can define another path. This fallback is relative, so it depends on the directory the
// command is started in.
#define WENDLO_DEFAULT_SCENARIO "scenarios/default.json"
#endif

namespace wendlo {

namespace {

constexpr const char* usage =
    "usage: wendlo simulate [--scenario FILE] [--script FILE | --actions \"A; B; ...\"] [--screenshots DIR]";

// An empty path stands for an option that was not given.
struct Options {
    std::string scenarioPath = WENDLO_DEFAULT_SCENARIO;
    std::string scriptPath;
    std::string inlineActions;
    // Kept apart from the text, so that `--actions ""` still counts as given.
    bool hasInlineActions = false;
    std::string screenshotDirectory;
};

// Fails with what is wrong and the usage line, as the command prints them.
Expected<Options> parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const bool takesValue = argument == "--scenario" || argument == "--script" ||
                                argument == "--actions" || argument == "--screenshots";
        // One branch answers both mistakes: an argument that is no option, and an option standing
        // last with no value after it.
        if (!takesValue || index + 1 >= arguments.size()) {
            return Failure(
                (takesValue ? argument + " needs a value" : "unknown argument \"" + argument + "\"") + "\n" +
                usage);
        }
        // The increment steps over the value, so it is never examined as an option itself, even if
        // it starts with dashes. When an option is repeated, the last value wins.
        const std::string& value = arguments[++index];
        if (argument == "--scenario") {
            options.scenarioPath = value;
        } else if (argument == "--script") {
            options.scriptPath = value;
        } else if (argument == "--screenshots") {
            options.screenshotDirectory = value;
        } else {
            options.inlineActions = value;
            options.hasInlineActions = true;
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (!options.scriptPath.empty() && options.hasInlineActions) {
        return Failure(std::string("--script and --actions exclude each other\n") + usage);
    }
    return options;
}

// Flushed at once, so that a long run shows each action as it happens.
void print(std::ostream& output, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        output << line << "\n";
    }
    output.flush();
}

// "NNN-ACTION.png": the action's number and its text reduced to lower-case letters, digits and dashes,
// so that no action can name a path outside the directory.
std::string screenshotName(std::size_t number, const std::string& action) {
    // Action 7, `type "Hello"`, becomes "type-hello": the space adds a dash, the first quote adds
    // none because a dash is already last, and the dash from the closing quote is trimmed. The
    // result is "007-type-hello.png".
    std::string slug;
    for (const char character : action) {
        const unsigned char byte = static_cast<unsigned char>(character);
        // The classification needs an unsigned value, as a negative char is undefined there. The
        // second test keeps out bytes that some locales count as letters, so a multi-byte
        // character becomes a single dash.
        if (std::isalnum(byte) && byte < 0x80) {
            slug += char(std::tolower(byte));
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
        // At most one character is added per round, so the slug stops at exactly 48.
        if (slug.size() >= 48) {
            break;
        }
    }
    // An action without any ASCII letter or digit leaves the slug empty, and the name is then the
    // number alone, as in "007.png".
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    // Room for the 20 digits of the largest 64-bit number and the terminator; the width of three
    // is only a minimum.
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%03zu", number);
    return std::string(prefix) + (slug.empty() ? "" : "-" + slug) + ".png";
}

// The offscreen plugin remarks on every ordering-in that it cannot raise a window; nothing to raise
// above in memory, so that remark stays out of the simulation's output.
void filterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The views need a QApplication; the simulation draws them offscreen whatever display there is.
std::unique_ptr<QApplication> makeOffscreenApplication() {
    // Qt allows one application object per process. An existing one is used as it is, and null
    // tells the caller that it owns nothing.
    if (QCoreApplication::instance()) {
        return nullptr;
    }
    // The handler and the platform variable must both be in place before the constructor runs,
    // since Qt chooses its platform plugin there and may already print messages.
    qInstallMessageHandler(filterQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // rather than locals of this function.
    static int argc = 1;
    static char name[] = "wendlo";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int runSimulateCommand(const std::vector<std::string>& arguments, std::ostream& output,
                       std::ostream& errors) {
    const Expected<Options> parsed = parseOptions(arguments);
    if (!parsed) {
        errors << parsed.failure().message() << "\n";
        return 1;
    }
    const Options& options = *parsed;
    const Expected<Scenario> scenario = loadScenarioFile(options.scenarioPath);
    if (!scenario) {
        errors << scenario.failure().message() << "\n";
        return 1;
    }

    // Starts as a valid empty script: with neither --script nor --actions the session just
    // launches and quits.
    Expected<std::vector<ScriptAction>> script = std::vector<ScriptAction>();
    std::string scriptName = "--actions";
    if (!options.scriptPath.empty()) {
        // A script is typed by hand, a line an action; a file beyond this is not one.
        constexpr std::size_t maximumScriptSize = 16 * 1024 * 1024;
        const Expected<std::string> text = readFileContents(options.scriptPath, maximumScriptSize);
        if (!text) {
            errors << options.scriptPath << ": cannot be read\n";
            return 1;
        }
        scriptName = options.scriptPath;
        // Key names are resolved while parsing, through a static function, because no runner
        // exists yet.
        script = parseSimulationScript(*text, scriptName, SimulationRunner::keyCodeNamed);
    } else if (options.hasInlineActions) {
        script = parseInlineActions(options.inlineActions, SimulationRunner::keyCodeNamed);
    }
    if (!script) {
        errors << script.failure().message() << "\n";
        return 1;
    }

    const bool screenshots = !options.screenshotDirectory.empty();
    // Declared before the runner, so that it is destroyed after it, as locals go in reverse order.
    std::unique_ptr<QApplication> application;
    if (screenshots) {
        std::error_code failure;
        // A directory that already exists is not an error here.
        std::filesystem::create_directories(options.screenshotDirectory, failure);
        if (failure) {
            errors << options.screenshotDirectory << ": cannot be created (" << failure.message() << ")\n";
            return 1;
        }
        application = makeOffscreenApplication();
        // An application object that was there before may be a plain QCoreApplication, which
        // cannot draw views.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            errors << "--screenshots needs a graphical application object\n";
            return 1;
        }
    }

    SimulationRunner runner(*scenario, screenshots ? SimulationOverlay::renderedPanel
                                                   : SimulationOverlay::recordingPanel);
    output << "> launch " << options.scenarioPath << "\n";
    print(output, runner.launch());
    // Discards the changes made by launching, so the first action gets a picture only if it
    // changes the overlay itself.
    runner.takeOverlayChanged();
    for (std::size_t index = 0; index < script->size(); ++index) {
        const ScriptAction& action = (*script)[index];
        output << "> " << action.text << "\n";
        const SimulationRunner::PerformedAction performed = runner.perform(action);
        // Printed before the outcome is looked at, so that a failing action still shows what it
        // caused.
        print(output, performed.lines);
        if (!performed.outcome) {
            errors << scriptName << ":" << action.lineNumber << ": "
                   << printableInMessage(performed.outcome.failure().message()) << "\n";
            return 1;
        }
        // Asking also resets the record of changes, so it is done exactly once per action.
        if (screenshots && runner.takeOverlayChanged()) {
            const QImage image = runner.renderOverlay();
            // The number counts actions, not pictures: if only the second action changes the
            // overlay, the only file starts with "002".
            const std::filesystem::path path =
                std::filesystem::path(options.screenshotDirectory) / screenshotName(index + 1, action.text);
            // Hiding the overlay is a change too, but it leaves nothing to draw; the null image is
            // skipped without an error.
            if (!image.isNull() && !image.save(QString::fromStdString(path.string()), "PNG")) {
                errors << path.string() << ": cannot be written\n";
                return 1;
            }
        }
    }
    output << "> quit\n";
    print(output, runner.terminate());
    return 0;
}

} // namespace wendlo
