#include "app/X11Platform.h"
#include "app/diagnostics/BugReportComposer.h"
#include "app/diagnostics/MainBundle.h"
#include "app/playground/PlaygroundCommand.h"
#include "app/shell/CommandLine.h"
#include "app/shell/ShellImages.h"
#include "app/shell/WendloApp.h"
#include "app/simulation/SimulateCommand.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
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
    case CommandLine::Command::playground:
        return wendlo::runPlayground(line.scenario, line.verbose);
    case CommandLine::Command::run:
        break;
    }
    if (const auto reason = wendlo::unsupportedSessionReason()) {
        std::cerr << *reason << "\n";
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("wendlo");
    // Ties the program's windows to its installed desktop entry and icon in docks and task bars.
    QGuiApplication::setDesktopFileName("tech.quillon.wendlo");
    QApplication::setWindowIcon(wendlo::namedShellIcon("AboutPanelLogo"));
    return wendlo::runWendloApp(line, wendlo::openX11Desktop);
}
