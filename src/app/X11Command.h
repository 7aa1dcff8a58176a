#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace wendlo {

// `wendlo x11 [--display NAME]` (and `wendlo` alone on an X11 display): runs the engine on the X11
// desktop with a Qt event loop until the program is asked to quit. Answers the exit status: 0, 1 when
// the display cannot be reached, 2 in a Wayland session ("needs an X11 session").
int runX11Command(const std::vector<std::string>& arguments, std::ostream& output, std::ostream& errors);

} // namespace wendlo
