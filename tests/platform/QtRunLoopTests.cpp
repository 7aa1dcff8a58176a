/*
 * Drives QtRunLoop with Qt's own events and checks when queued blocks, timers and tasks get their
 * turn. In each timing test, work is handed to the loop, the trace is checked to be still empty,
 * and only then is Qt allowed to run. The fixture creates the Qt application before the loop.
 */
#include "platform/Task.h"
#include "platform/qt/QtRunLoop.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"

#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

// What only the Qt loop shows; the contract both loops keep runs in RunLoopContractTests.
class QtRunLoopTest : public ::testing::Test {
protected:
    QtRunLoopTest() { testing::qtTestApplication(); }
    // Takes back what installForTasks sets up, so that no later test has its tasks resumed through
    // this test's loop.
    ~QtRunLoopTest() override { installTaskRunLoop({}); }

    // Runs the Qt loop until `done` holds or the deadline passes; answers whether it held.
    template <class Predicate>
    static bool runUntil(Predicate done, int deadlineMilliseconds = 2000) {
        return testing::runQtUntil(done, deadlineMilliseconds);
    }

    std::shared_ptr<QtRunLoop> loop = QtRunLoop::make();
};

TEST_F(QtRunLoopTest, MainQueueRunsInOrderAndWorkAddedDuringAPassRunsOnTheNext) {
    std::vector<std::string> trace;
    loop->dispatchAsync([&] {
        trace.push_back("first");
        loop->dispatchAsync([&] { trace.push_back("added during the pass"); });
    });
    loop->dispatchAsync([&] { trace.push_back("second"); });
    EXPECT_TRUE(trace.empty()); // nothing runs before the loop does

    // A single delivery of posted events runs both blocks queued so far, and leaves the one that
    // the first block added.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(runUntil([&] { return trace.size() == 3; }));
    EXPECT_EQ(trace.back(), "added during the pass");
}

TEST_F(QtRunLoopTest, ToleranceOfAtLeastFivePercentMakesTheTimerCoarse) {
    // Five percent of 3 seconds is 0.15: a tolerance of 0.1 keeps the timer precise, and 0.15, the
    // limit itself, already makes it coarse.
    auto timer = loop->scheduleTimer(3.0, TimerRepetition::repeating, RunLoopMode::defaultMode, [] {});
    EXPECT_FALSE(QtRunLoop::usesCoarseTimerForTesting(*timer));
    timer->setTolerance(0.1);
    EXPECT_FALSE(QtRunLoop::usesCoarseTimerForTesting(*timer));
    timer->setTolerance(0.15);
    EXPECT_TRUE(QtRunLoop::usesCoarseTimerForTesting(*timer));
    EXPECT_DOUBLE_EQ(timer->tolerance(), 0.15);
    timer->invalidate();
}

// The contract's modes run in RunLoopContractTests; here, the menu that drives them.
TEST_F(QtRunLoopTest, AMenuTracksEventsWhileShownAndDeferredWorkRunsOnAPassNotInItsSignal) {
    QMenu menu;
    loop->trackEventsOf(menu);
    // Emitting the signals by hand drives the tracking without opening a menu on screen.
    Q_EMIT menu.aboutToShow();
    ASSERT_TRUE(loop->isEventTracking());

    std::vector<std::string> trace;
    loop->scheduleTimer(0.001, TimerRepetition::once, RunLoopMode::defaultMode,
                        [&] { trace.push_back("default timer"); });
    // Due well after the 1 ms timer and not held back by tracking. Once it has run, the timer has
    // come due and was really kept waiting.
    bool due = false;
    loop->dispatchAfter(0.01, [&] { due = true; });
    ASSERT_TRUE(runUntil([&] { return due; }));
    EXPECT_TRUE(trace.empty());

    Q_EMIT menu.aboutToHide();
    EXPECT_FALSE(loop->isEventTracking());
    EXPECT_TRUE(trace.empty()); // not inside the menu's signal
    ASSERT_TRUE(runUntil([&] { return !trace.empty(); }));
}

// The task is taken by value so that the coroutine owns it while suspended; the trace is only
// referred to and must outlive the coroutine.
Task<int> plusOne(Task<int> input, std::vector<std::string>& trace) {
    const int value = co_await input;
    trace.push_back("resumed");
    co_return value + 1;
}

TEST_F(QtRunLoopTest, TasksResumeOnALaterPassOfTheQtLoop) {
    // Has to precede the completion, so that the resumption is handed to this loop.
    loop->installForTasks();
    std::vector<std::string> trace;
    TaskCompletionSource<int> platform;
    Task<int> task = plusOne(platform.task(), trace);
    // Completing does not resume the waiting coroutine inside this call; a later pass does, and 41
    // becomes 42.
    platform.complete(41);
    EXPECT_TRUE(trace.empty());
    ASSERT_TRUE(runUntil([&] { return task.isCompleted(); }));
    EXPECT_EQ(*task.result(), 42);
}

} // namespace
} // namespace wendlo
