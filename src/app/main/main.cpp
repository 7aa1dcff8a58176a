#include "app/X11Command.h"
#include "app/X11Platform.h"
#include "app/simulation/SimulateCommand.h"

#include <iostream>
#include <string>
#include <vector>

// The macOS application itself needs the system's frameworks; on this platform the program runs the
// engine on the simulated desktop (`simulate`) or on the X11 desktop it was started on.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "simulate") {
        return wendlo::runSimulateCommand({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr);
    }
    if (!arguments.empty() && arguments.front() == "x11") {
        return wendlo::runX11Command({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr);
    }
    if (arguments.empty() && wendlo::chooseDesktopPlatform() != wendlo::DesktopPlatformChoice::none) {
        return wendlo::runX11Command({}, std::cout, std::cerr);
    }
    std::cerr << "usage: wendlo simulate [--scenario FILE] [--script FILE | --actions \"A; B; ...\"]\n"
                 "       wendlo x11 [--display NAME]\n";
    return arguments.empty() ? 1 : 2;
}
