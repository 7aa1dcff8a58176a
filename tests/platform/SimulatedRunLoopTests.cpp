/*
 * Pins down how the simulated run loop treats time: the clock moves when a test advances it, and
 * timers, queued blocks and signalled sources wait until the loop is run. Work is often scheduled
 * with record, which appends a name and a time stamp to fired, so that one list shows both order
 * and clock reading. advance moves the clock and fires what falls due, runUntilIdle runs what is
 * already due, and advanceClockWithoutRunning moves the clock alone.
 */
#include "platform/simulated/SimulatedRunLoop.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

class SimulatedRunLoopTest : public ::testing::Test {
protected:
    std::shared_ptr<SimulatedRunLoop> loop = std::make_shared<SimulatedRunLoop>();
    std::vector<std::string> fired;

    // Records the name and the clock's reading, in seconds since the test began.
    std::function<void()> record(std::string name) {
        // start is read when record is called, so the stamps count from the test's beginning only
        // if record is called before the clock moves. Fractions of a millisecond are cut off, not
        // rounded.
        return [this, name, start = loop->now()] {
            fired.push_back(name + "@" +
                            std::to_string(static_cast<int>(loop->now().secondsSince(start) * 1000)));
        };
    }
};

TEST_F(SimulatedRunLoopTest, FiresInTimeOrderWithEachFiringsOwnTime) {
    loop->scheduleTimer(3.0, TimerRepetition::once, RunLoopMode::defaultMode, record("late"));
    loop->dispatchAfter(1.5, record("delayed"));
    // Ties go by order of scheduling, across delayed blocks and timers alike: both are due at 1.5
    // s and the block was queued first.
    loop->scheduleTimer(1.5, TimerRepetition::once, RunLoopMode::commonModes,
                        record("same-time-scheduled-later"));
    loop->scheduleTimer(0.5, TimerRepetition::once, RunLoopMode::defaultMode, record("early"));
    loop->dispatchAsync(record("now"));

    loop->advance(2.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"now@0", "early@500", "delayed@1500",
                                               "same-time-scheduled-later@1500"}));

    // The clock goes from 2 s to 4 s, yet the timer due at 3 s reads 3000, because each firing
    // sees its own due time.
    loop->advance(2.0);
    EXPECT_EQ(fired.back(), "late@3000");
    // One-shot timers stop being valid once they have fired.
    EXPECT_EQ(loop->validTimerCount(), 0u);
}

TEST_F(SimulatedRunLoopTest, NothingRunsUntilTheLoopRuns) {
    // Queueing does not run the block inline, even though it is due at once.
    loop->dispatchAsync(record("queued"));
    EXPECT_TRUE(fired.empty());
    loop->runUntilIdle();
    EXPECT_EQ(fired, std::vector<std::string>{"queued@0"});
}

TEST_F(SimulatedRunLoopTest, RepeatingTimerFiresEveryPeriodUntilInvalidated) {
    auto timer =
        loop->scheduleTimer(3.0, TimerRepetition::repeating, RunLoopMode::defaultMode, record("retry"));
    loop->advance(10.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"retry@3000", "retry@6000", "retry@9000"}));

    // The next firing would come at 12 s, within the second advance, so only the invalidation
    // keeps the count at three.
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    loop->advance(10.0);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(SimulatedRunLoopTest, TimerMayInvalidateItselfFromItsAction) {
    // Declared apart from its assignment because the action refers to it by reference. Without the
    // invalidation, ten seconds would give ten firings rather than two.
    std::shared_ptr<Timer> timer;
    int firings = 0;
    timer = loop->scheduleTimer(1.0, TimerRepetition::repeating, RunLoopMode::defaultMode, [&] {
        if (++firings == 2) {
            timer->invalidate();
        }
    });
    loop->advance(10.0);
    EXPECT_EQ(firings, 2);
}

TEST_F(SimulatedRunLoopTest, ModesDecideWhatRuns) {
    loop->scheduleTimer(1.0, TimerRepetition::once, RunLoopMode::defaultMode, record("default-only"));
    loop->scheduleTimer(1.0, TimerRepetition::once, RunLoopMode::commonModes, record("common"));
    loop->dispatchAfter(1.0, record("main-queue"));

    // Event tracking counts among the common modes, and delayed blocks run in it too. The
    // default-mode timer is held back, not dropped.
    loop->setCurrentMode(RunLoopMode::eventTracking);
    loop->advance(2.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"common@1000", "main-queue@1000"}));

    // Back in the default mode, the overdue timer fires at once.
    loop->setCurrentMode(RunLoopMode::defaultMode);
    loop->runUntilIdle();
    EXPECT_EQ(fired.back(), "default-only@2000");
}

TEST_F(SimulatedRunLoopTest, SignalledSourcesRunOnlyInTheirModeAndOnlyWhileAdded) {
    int performed = 0;
    auto source = std::make_shared<RunLoopSource>([&] { ++performed; });
    loop->addSource(source, RunLoopMode::defaultMode);

    loop->setCurrentMode(RunLoopMode::eventTracking);
    loop->signal(source);
    loop->runUntilIdle();
    EXPECT_EQ(performed, 0);

    // The signal given in the other mode stays pending: the source runs after the mode change with
    // no second signal.
    loop->setCurrentMode(RunLoopMode::defaultMode);
    loop->runUntilIdle();
    EXPECT_EQ(performed, 1);

    loop->removeSource(source, RunLoopMode::defaultMode);
    EXPECT_FALSE(loop->containsSource(source, RunLoopMode::defaultMode));
    // Signalling a source that has been removed has no effect.
    loop->signal(source);
    loop->runUntilIdle();
    EXPECT_EQ(performed, 1);
}

TEST_F(SimulatedRunLoopTest, BlockedTimeMovesTheClockWithoutFiring) {
    loop->scheduleTimer(0.1, TimerRepetition::once, RunLoopMode::defaultMode, record("timer"));
    const Date before = loop->now();
    // The timer falls due at 0.1 s, in the middle of the blocked time, so it fires late and reads
    // 250.
    loop->advanceClockWithoutRunning(0.25);
    EXPECT_DOUBLE_EQ(loop->now().secondsSince(before), 0.25);
    EXPECT_TRUE(fired.empty());
    loop->runUntilIdle();
    EXPECT_EQ(fired, std::vector<std::string>{"timer@250"});
}

} // namespace
} // namespace wendlo
