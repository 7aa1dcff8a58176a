#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace wendlo {

// `wendlo simulate [--scenario FILE] [--script FILE | --actions "A; B; …"] [--screenshots DIR]`: loads the
// scenario (the default desktop when none is given), starts the engine on it as the application would,
// applies the script one action at a time and prints, after each action, the action, every log line it caused
// and what a person would have seen change. With --screenshots, the overlay is drawn offscreen by the real
// views and written as DIR/NNN-ACTION.png after each action that changed it. Answers the process's exit
// status: 0, or 1 after printing "FILE:LINE: what is wrong" (or the scenario's error) to `errors`.
int runSimulateCommand(const std::vector<std::string>& arguments, std::ostream& output, std::ostream& errors);

} // namespace wendlo
