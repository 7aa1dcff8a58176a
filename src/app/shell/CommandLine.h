#pragma once

#include "app/shell/DesktopGesture.h"
#include "platform/Expected.h"

#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// What `wendlo` was asked to do.
struct CommandLine {
    enum class Command { run, simulate, playground, gesture, printSwayBindings, help, version };
    Command command = Command::run;
    bool verbose = false;                // debug lines too
    std::optional<std::string> scenario; // the playground's desktop
    std::vector<std::string> simulateArguments;
    std::optional<DesktopGesture> gesture; // the gesture to hand to the running program
};

// Fails with what was not understood ("unknown argument: --frobnicate").
Expected<CommandLine> parseCommandLine(const std::vector<std::string>& arguments);

// The text of `wendlo --help`.
std::string commandLineHelp();

} // namespace wendlo
