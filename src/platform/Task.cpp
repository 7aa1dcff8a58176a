/*
 * Holds one process-wide weak reference to a run loop and hands task resumptions to it.
 */
#include "platform/Task.h"

namespace wendlo {

namespace {
std::weak_ptr<RunLoop>& taskRunLoop() {
    static std::weak_ptr<RunLoop> runLoop;
    return runLoop;
}
} // namespace

void installTaskRunLoop(std::weak_ptr<RunLoop> runLoop) {
    taskRunLoop() = std::move(runLoop);
}

void scheduleTaskResumption(std::function<void()> work) {
    if (auto runLoop = taskRunLoop().lock()) {
        runLoop->dispatchAsync(std::move(work));
    } else {
        // Here the work runs before this function returns.
        work();
    }
}

} // namespace wendlo
