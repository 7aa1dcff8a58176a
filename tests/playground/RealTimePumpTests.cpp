/*
 * Checks how RealTimePump carries a wall clock over to the virtual time of a SimulatedRunLoop.
 * After start, each catchUp advances the run loop by the wall time passed since the latest
 * reading, but by no more than longestStep, and runs what has come due. The Qt event loop is not
 * run here, so the steps are those the tests call for.
 */
#include "app/playground/RealTimePump.h"
#include "support/QtTestApplication.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace wendlo {
namespace {

// The wall clock is a number the test moves; the pump is stepped by hand, never by waiting.
struct PumpFixture : ::testing::Test {
    PumpFixture() { wendlo::testing::qtTestApplication(); }

    double elapsedVirtual() const { return runLoop->now().secondsSince(start); }

    // The order of the fields matters: start and pump are initialised from runLoop, which must
    // exist before them.
    double wallClock = 1000.0;
    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    Date start = runLoop->now();
    RealTimePump pump{runLoop, [this] { return wallClock; }};
};

TEST_F(PumpFixture, VirtualTimeFollowsTheWallClockAndFiresTimersWhenTheyAreDue) {
    std::vector<double> firedAt;
    auto timer = runLoop->scheduleTimer(0.1, TimerRepetition::repeating, RunLoopMode::defaultMode,
                                        [&] { firedAt.push_back(elapsedVirtual()); });
    int steps = 0;
    pump.setAfterStep([&] { ++steps; });
    pump.start();
    EXPECT_TRUE(pump.isRunning());

    wallClock += 0.05;
    pump.catchUp();
    EXPECT_NEAR(elapsedVirtual(), 0.05, 1e-6);
    EXPECT_TRUE(firedAt.empty());

    wallClock += 0.2;
    pump.catchUp();
    EXPECT_NEAR(elapsedVirtual(), 0.25, 1e-6);
    // One step of 0.2 passes two due times. The timer fires for each at its own virtual time, 0.1
    // and 0.2, not twice at the end of the step.
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_NEAR(firedAt[0], 0.1, 1e-6);
    EXPECT_NEAR(firedAt[1], 0.2, 1e-6);
    EXPECT_EQ(steps, 2);
    // The callback refers to locals of this test, while the run loop belongs to the fixture and
    // outlives them.
    timer->invalidate();
    pump.stop();
    EXPECT_FALSE(pump.isRunning());
}

TEST_F(PumpFixture, TimeBeforeTheStartIsNotReplayed) {
    wallClock += 30;
    pump.start();
    wallClock += 0.01;
    pump.catchUp();
    EXPECT_NEAR(elapsedVirtual(), 0.01, 1e-6);
}

TEST_F(PumpFixture, AClockGoingBackwardsStandsVirtualTimeStill) {
    pump.start();
    wallClock -= 5;
    pump.catchUp();
    EXPECT_NEAR(elapsedVirtual(), 0, 1e-6);
    // Time is measured from the latest reading, not from the step back.
    wallClock += 5.02;
    pump.catchUp();
    // The clock goes from 1000 to 995 and then to 1000.02. Measured from 1000 that is 0.02;
    // measured from 995 it would be 5.02.
    EXPECT_NEAR(elapsedVirtual(), 0.02, 1e-6);
}

TEST_F(PumpFixture, ALongPauseMovesVirtualTimeByOneLongestStepOnly) {
    int firings = 0;
    auto timer = runLoop->scheduleTimer(0.01, TimerRepetition::repeating, RunLoopMode::defaultMode,
                                        [&] { ++firings; });
    pump.start();
    wallClock += 3600;
    pump.catchUp();
    EXPECT_NEAR(elapsedVirtual(), RealTimePump::longestStep, 1e-6);
    // Firing every 0.01, the timer counts the length of the step, about 0.25. The rest of the hour
    // is dropped, as the next step shows by adding 0.01 alone.
    EXPECT_NEAR(firings, 25, 1);
    wallClock += 0.01;
    pump.catchUp();
    EXPECT_NEAR(elapsedVirtual(), RealTimePump::longestStep + 0.01, 1e-6);
    timer->invalidate();
}

TEST_F(PumpFixture, DispatchedWorkRunsOnTheNextStep) {
    bool ran = false;
    runLoop->dispatchAsync([&] { ran = true; });
    pump.start();
    // The clock has not moved since start, so even a step of no length runs the queued work.
    pump.catchUp();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace wendlo
