#pragma once

#include <optional>
#include <string>

namespace wendlo {

// `wendlo --playground [SCENARIO]`: the application on the simulated desktop of the scenario (the
// default desktop when none is given), in a window that shows that desktop and types on its
// keyboard, until the window is closed. Log lines go to standard error, debug lines too when
// `verbose`. Uses the running QApplication, or makes one. Answers the process's exit status: 0, or 1
// after printing why the scenario cannot be loaded.
int runPlayground(const std::optional<std::string>& scenarioPath, bool verbose);

} // namespace wendlo
