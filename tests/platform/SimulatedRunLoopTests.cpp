/*
 * Tests the run loop whose clock moves only when told to. Advancing it fires what falls due on the
 * way, each at its own due time, whereas the clock can also be moved with nothing firing, as if
 * the thread were blocked. Each test schedules recorders that note their name and the time, then
 * compares the list.
 */
#include "platform/simulated/SimulatedRunLoop.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

// What only virtual time shows; the contract both loops keep runs in RunLoopContractTests.
class SimulatedRunLoopTest : public ::testing::Test {
protected:
    std::shared_ptr<SimulatedRunLoop> loop = std::make_shared<SimulatedRunLoop>();
    std::vector<std::string> fired;

    // Records the name and the clock's reading, in seconds since the test began.
    std::function<void()> record(std::string name) {
        // The start is read when the recorder is made, not when it fires. Times are cut to whole
        // milliseconds, so 1.5 seconds reads "@1500".
        return [this, name, start = loop->now()] {
            fired.push_back(name + "@" +
                            std::to_string(static_cast<int>(loop->now().secondsSince(start) * 1000)));
        };
    }
};

TEST_F(SimulatedRunLoopTest, FiresInTimeOrderWithEachFiringsOwnTime) {
    loop->scheduleTimer(3.0, TimerRepetition::once, RunLoopMode::defaultMode, record("late"));
    loop->dispatchAfter(1.5, record("delayed"));
    loop->scheduleTimer(1.5, TimerRepetition::once, RunLoopMode::commonModes,
                        record("same-time-scheduled-later"));
    loop->scheduleTimer(0.5, TimerRepetition::once, RunLoopMode::defaultMode, record("early"));
    loop->dispatchAsync(record("now"));

    // The work queued last fires first because it is due at once. The two entries due at 1.5 keep
    // their scheduling order, and the one at 3.0 stays pending.
    loop->advance(2.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"now@0", "early@500", "delayed@1500",
                                               "same-time-scheduled-later@1500"}));

    loop->advance(2.0);
    // The clock ends at 4.0, but the timer saw 3.0.
    EXPECT_EQ(fired.back(), "late@3000");
    EXPECT_EQ(loop->validTimerCount(), 0u);
}

TEST_F(SimulatedRunLoopTest, RepeatingTimerFiresEveryPeriodUntilInvalidated) {
    auto timer =
        loop->scheduleTimer(3.0, TimerRepetition::repeating, RunLoopMode::defaultMode, record("retry"));
    loop->advance(10.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"retry@3000", "retry@6000", "retry@9000"}));

    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    // The next firing would have been at 12 seconds, inside this span, so an unchanged count shows
    // that invalidating worked.
    loop->advance(10.0);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(SimulatedRunLoopTest, BlockedTimeMovesTheClockWithoutFiring) {
    loop->scheduleTimer(0.1, TimerRepetition::once, RunLoopMode::defaultMode, record("timer"));
    const Date before = loop->now();
    loop->advanceClockWithoutRunning(0.25);
    EXPECT_DOUBLE_EQ(loop->now().secondsSince(before), 0.25);
    EXPECT_TRUE(fired.empty());
    // Passes no time itself: the timer was due at 100 milliseconds but sees the clock where the
    // block left it, at 250.
    loop->runUntilIdle();
    EXPECT_EQ(fired, std::vector<std::string>{"timer@250"});
}

} // namespace
} // namespace wendlo
