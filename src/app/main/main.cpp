#include "app/simulation/SimulateCommand.h"

#include <iostream>
#include <string>
#include <vector>

// The macOS application itself needs the system's frameworks; on this platform the program runs the
// engine on the simulated desktop.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments.front() != "simulate") {
        std::cerr << "usage: wendlo simulate [--scenario FILE] [--script FILE | --actions \"A; B; ...\"] "
                     "[--screenshots DIR]\n";
        return arguments.empty() ? 1 : 2;
    }
    return wendlo::runSimulateCommand({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr);
}
