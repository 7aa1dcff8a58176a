/*
 * Installs the session's run loop for tasks, and clears it on destruction.
 */
#include "support/SimulatedSession.h"

namespace wendlo::testing {

SimulatedSession::SimulatedSession() {
    installTaskRunLoop(runLoop);
}

SimulatedSession::~SimulatedSession() {
    installTaskRunLoop({});
}

} // namespace wendlo::testing
