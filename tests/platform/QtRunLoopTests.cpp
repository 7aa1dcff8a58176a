/*
 * Runs the Qt-backed run loop on Qt's event loop and checks when dispatched blocks, signalled
 * sources, timers and awaiting tasks get their turn. Real time passes, so the tests spin Qt until
 * a condition holds or a deadline ends. Modes decide what may run: default-mode work is held back
 * while a menu is being tracked, while a common dispatch goes ahead. Work is queued first and
 * nothing happens until the loop is turned.
 */
#include "platform/Task.h"
#include "platform/qt/QtRunLoop.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMenu>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

// GoogleTest's namespace is written with leading colons because inside wendlo the plain name
// testing finds the project's own helpers, which the fixture uses too.
class QtRunLoopTest : public ::testing::Test {
protected:
    QtRunLoopTest() { testing::qtTestApplication(); }
    // Takes away the loop that installForTasks puts in place, so a later test does not resume its
    // tasks on this fixture's loop.
    ~QtRunLoopTest() override { installTaskRunLoop({}); }

    // Runs the Qt loop until `done` holds or the deadline passes; answers whether it held.
    template <class Predicate>
    static bool runUntil(Predicate done, int deadlineMilliseconds = 2000) {
        return testing::runQtUntil(done, deadlineMilliseconds);
    }
    // One pass over what is queued now, without waiting.
    static void runQueuedEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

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

    // One pass must run the two blocks queued beforehand and leave the block added meanwhile for
    // later. Otherwise a block that keeps dispatching itself could hold up the loop.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(runUntil([&] { return trace.size() == 3; }));
    EXPECT_EQ(trace.back(), "added during the pass");
}

TEST_F(QtRunLoopTest, SignalledSourcesRunOnlyWhileOnTheLoopAndOncePerSignal) {
    int performed = 0;
    auto source = std::make_shared<RunLoopSource>([&] { ++performed; });
    loop->signal(source);
    runQueuedEvents();
    EXPECT_EQ(performed, 0); // not on the loop yet; the signal is kept

    // Adding the source must be enough to act on the earlier signal; it is not signalled again.
    loop->addSource(source, RunLoopMode::defaultMode);
    ASSERT_TRUE(runUntil([&] { return performed == 1; }));
    // Another pass with no new signal must leave the count at 1, since performing the source uses
    // up its signal.
    runQueuedEvents();
    EXPECT_EQ(performed, 1);

    loop->removeSource(source, RunLoopMode::defaultMode);
    EXPECT_FALSE(loop->containsSource(source, RunLoopMode::defaultMode));
    loop->signal(source);
    runQueuedEvents();
    EXPECT_EQ(performed, 1);
}

TEST_F(QtRunLoopTest, TimersFireAfterTheirIntervalOneShotsInvalidateThemselves) {
    const Date start = loop->now();
    Date fired;
    auto timer = loop->scheduleTimer(0.02, TimerRepetition::once, RunLoopMode::defaultMode,
                                     [&] { fired = loop->now(); });
    // A one-shot timer turns invalid once it has fired, so its validity doubles as the sign that
    // the callback has run.
    ASSERT_TRUE(runUntil([&] { return !timer->isValid(); }));
    // The bound lies one millisecond under the 20 asked for, which leaves room for rounding in the
    // timer and the clock.
    EXPECT_GE(fired.secondsSince(start), 0.019);

    int ticks = 0;
    // Declared apart from its assignment so that the callback can capture it by reference. The
    // callback first runs when the loop is turned, and by then the pointer is set.
    std::shared_ptr<Timer> repeating;
    repeating = loop->scheduleTimer(0.005, TimerRepetition::repeating, RunLoopMode::commonModes, [&] {
        if (++ticks == 3) {
            repeating->invalidate(); // from inside its own firing
        }
    });
    ASSERT_TRUE(runUntil([&] { return !repeating->isValid(); }));
    // Exactly three: invalidating inside the third firing must prevent a fourth.
    EXPECT_EQ(ticks, 3);
}

TEST_F(QtRunLoopTest, ToleranceOfAtLeastFivePercentMakesTheTimerCoarse) {
    auto timer = loop->scheduleTimer(3.0, TimerRepetition::repeating, RunLoopMode::defaultMode, [] {});
    EXPECT_FALSE(QtRunLoop::usesCoarseTimerForTesting(*timer));
    timer->setTolerance(0.1);
    EXPECT_FALSE(QtRunLoop::usesCoarseTimerForTesting(*timer));
    // Five percent of the 3 second interval is 0.15, and the limit itself counts as coarse. The
    // 0.1 tried before is about 3.3 percent and keeps the timer precise, as does having no
    // tolerance set.
    timer->setTolerance(0.15);
    EXPECT_TRUE(QtRunLoop::usesCoarseTimerForTesting(*timer));
    EXPECT_DOUBLE_EQ(timer->tolerance(), 0.15);
    timer->invalidate();
}

TEST_F(QtRunLoopTest, DefaultModeWorkWaitsWhileTrackingEventsAndIsNeverLost) {
    QMenu menu;
    loop->trackEventsOf(menu);
    // Emitting the signal by hand starts event tracking without putting a menu on screen. The
    // matching aboutToHide below ends it.
    Q_EMIT menu.aboutToShow();
    ASSERT_TRUE(loop->isEventTracking());

    std::vector<std::string> trace;
    auto source = std::make_shared<RunLoopSource>([&] { trace.push_back("default source"); });
    loop->addSource(source, RunLoopMode::defaultMode);
    loop->signal(source);
    auto defaultTimer = loop->scheduleTimer(0.001, TimerRepetition::once, RunLoopMode::defaultMode,
                                            [&] { trace.push_back("default timer"); });
    // Due after the default timer, at 2 ms against 1 ms, yet it arrives first. That shows the
    // timer is being withheld and is not merely late.
    loop->dispatchAfter(0.002, [&] { trace.push_back("common dispatch"); });
    ASSERT_TRUE(runUntil([&] { return !trace.empty(); }));
    EXPECT_EQ(trace, std::vector<std::string>{"common dispatch"});
    // The condition never holds, so this simply turns the loop for 20 ms, and the answer is
    // ignored.
    runUntil([] { return false; }, 20); // the default timer has come due meanwhile
    EXPECT_EQ(trace.size(), 1u);

    Q_EMIT menu.aboutToHide();
    ASSERT_TRUE(runUntil([&] { return trace.size() == 3; }));
    // The source and the timer may run in either order once tracking ends, so the part after the
    // first entry is sorted before it is compared.
    std::sort(trace.begin() + 1, trace.end());
    EXPECT_EQ(trace[1], "default source");
    EXPECT_EQ(trace[2], "default timer");
    EXPECT_FALSE(defaultTimer->isValid());
}

// The vector is taken by reference and used after the suspension, so it must outlive the
// coroutine. The task is taken by value and therefore lives in the coroutine's frame.
Task<int> plusOne(Task<int> input, std::vector<std::string>& trace) {
    const int value = co_await input;
    trace.push_back("resumed");
    co_return value + 1;
}

TEST_F(QtRunLoopTest, TasksResumeOnALaterPassOfTheQtLoop) {
    loop->installForTasks();
    std::vector<std::string> trace;
    TaskCompletionSource<int> platform;
    Task<int> task = plusOne(platform.task(), trace);
    // Completing the source must only schedule the waiting coroutine. The trace is still empty
    // right after this call, and the 41 becomes 42 once the loop has been turned.
    platform.complete(41);
    EXPECT_TRUE(trace.empty());
    ASSERT_TRUE(runUntil([&] { return task.isCompleted(); }));
    EXPECT_EQ(*task.result(), 42);
}

} // namespace
} // namespace wendlo
