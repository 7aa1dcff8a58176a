/*
 * Turns the command line into one command and the process's exit status. Most commands answer
 * inside the switch and return; only `run` leaves it, to choose between Wayland and X11, set up Qt
 * for that choice and hand over to the application. A bad command line or no usable desktop exits
 * with 2, and a gesture that cannot be handed over with 1.
 */
#include "app/WaylandPlatform.h"
#include "app/X11Platform.h"
#include "app/diagnostics/BugReportComposer.h"
#include "app/diagnostics/MainBundle.h"
#include "app/playground/PlaygroundCommand.h"
#include "app/shell/CommandLine.h"
#include "app/shell/DesktopChoice.h"
#include "app/shell/ShellImages.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/WendloApp.h"
#include "app/simulation/SimulateCommand.h"
#include "platform/posix/LargeBlockRelease.h"
#include "platform/posix/PropertyListFileUserDefaults.h"
#include "settings/PreferencesStore.h"

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    wendlo::releaseLargeBlocksWhenFreed();
    using wendlo::CommandLine;
    const wendlo::Expected<CommandLine> parsed =
        wendlo::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::cerr << "wendlo: " << parsed.failure().message() << "\n\n" << wendlo::commandLineHelp();
        return 2;
    }
    const CommandLine& line = *parsed;
    switch (line.command) {
    case CommandLine::Command::help:
        std::cout << wendlo::commandLineHelp();
        return 0;
    case CommandLine::Command::version:
        std::cout << "Wendlo "
                  << wendlo::BugReportComposer::applicationVersionString(*wendlo::wendloMainBundle()) << "\n";
        return 0;
    case CommandLine::Command::simulate:
        return wendlo::runSimulateCommand(line.simulateArguments, std::cout, std::cerr);
    case CommandLine::Command::gesture:
        // Reads the gesture without a check, so the parser must set one whenever it answers this
        // command.
        if (const auto handed = wendlo::handGestureToRunningInstance(*line.gesture); !handed) {
            std::cerr << "wendlo: " << handed.failure().message() << "\n";
            return 1;
        }
        return 0;
    case CommandLine::Command::printSwayBindings: {
        // The program as it runs (an installed one is /usr/bin/wendlo), so the lines work from any PATH.
        std::error_code error;
        // With an error code passed, a failed read does not throw; the bindings then name plain
        // `wendlo`, which needs PATH.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        std::cout << wendlo::swayGestureBindings(
            error ? std::string("wendlo") : program.string(),
            wendlo::PreferencesStore(std::make_shared<wendlo::PropertyListFileUserDefaults>()).preferences());
        return 0;
    }
    case CommandLine::Command::playground:
        return wendlo::runPlayground(line.scenario, line.verbose);
    case CommandLine::Command::run:
        break;
    }
    // The probe is passed as a function, so a Wayland connection is tried only if the choice calls
    // for it. Nothing means the probe itself failed, which differs from a list of missing globals.
    const wendlo::DesktopChoice choice = wendlo::chooseDesktop(
        wendlo::SessionEnvironment::current(), []() -> std::optional<std::vector<std::string>> {
            const auto offered = wendlo::WaylandConnection::probeGlobals();
            if (!offered) {
                return std::nullopt;
            }
            return wendlo::missingSwitcherGlobals(*offered);
        });
    if (!choice) {
        std::cerr << choice.failure().message() << "\n";
        return 2;
    }
    const bool wayland = *choice == wendlo::DesktopKind::wayland;
    // Qt's own windows go where the engine's desktop is (Qt would try X11 first without a session type).
    if (wayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must come before the QApplication below, which reads the variable as it loads its
        // platform plugin. A value the user has set is kept.
        qputenv("QT_QPA_PLATFORM", "wayland");
    }
    // Made this late so that help and version answer without a display.
    QApplication application(argc, argv);
    QApplication::setApplicationName("wendlo");
    // Ties the program's windows to its installed desktop entry and icon in docks and task bars.
    QGuiApplication::setDesktopFileName("tech.quillon.wendlo");
    QApplication::setWindowIcon(wendlo::namedShellIcon("AboutPanelLogo"));
    return wendlo::runWendloApp(line, wayland ? wendlo::openWaylandDesktop : wendlo::openX11Desktop);
}
