#pragma once

namespace wendlo {

// Makes sure the process runs a Qt application, for the windows a simulation draws. One made here
// draws offscreen unless QT_QPA_PLATFORM asks otherwise: the simulated desktop has no real screen.
// An application that already exists (a test's, the running program's) is used as it is.
void ensureQtApplication();

} // namespace wendlo
