#pragma once

#include "platform/qt/QtRunLoop.h"
#include "platform/simulated/SimulatedRunLoop.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace wendlo::testing {

// One way to drive each run loop, so that the same contract runs over both: `runUntil` lets the loop
// run, time passing, until a condition holds; `runPending` performs what may run now without time
// passing; `setEventTracking` switches between the default mode and event tracking.

// Virtual time: `runUntil` advances the loop in small steps and stops as soon as the condition holds,
// so that firings keep their exact times.
struct SimulatedRunLoopHarness {
    static constexpr const char* name = "Simulated";
    static constexpr double step = 1.0 / 1024;

    std::shared_ptr<SimulatedRunLoop> loop = std::make_shared<SimulatedRunLoop>();

    template <class Predicate>
    bool runUntil(Predicate done, double seconds = 2.0) {
        const Date limit = loop->now().addingSeconds(seconds);
        loop->runUntilIdle();
        while (!done() && loop->now() < limit) {
            loop->advance(step);
        }
        return done();
    }
    void runPending() { loop->runUntilIdle(); }
    void setEventTracking(bool tracking) {
        loop->setCurrentMode(tracking ? RunLoopMode::eventTracking : RunLoopMode::defaultMode);
    }
    // A firing `elapsed` seconds after the start that was due `due` seconds after it.
    static void expectOnTime(double elapsed, double due) { EXPECT_DOUBLE_EQ(elapsed, due); }
};

// Real time on the Qt event loop: `runUntil` waits for events up to a deadline, never sleeps.
struct QtRunLoopHarness {
    static constexpr const char* name = "Qt";
    // Beyond the span asked for, so that a loaded machine only makes the wait longer.
    static constexpr int slackMilliseconds = 5000;

    QtRunLoopHarness() { qtTestApplication(); }

    std::shared_ptr<QtRunLoop> loop = QtRunLoop::make();

    template <class Predicate>
    bool runUntil(Predicate done, double seconds = 2.0) {
        return runQtUntil(done, int(seconds * 1000) + slackMilliseconds);
    }
    void runPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
    void setEventTracking(bool tracking) { loop->setEventTracking(tracking); }
    // Qt timers count whole milliseconds: never earlier than due, less that rounding; later is load.
    static void expectOnTime(double elapsed, double due) { EXPECT_GE(elapsed, due - 0.001); }
};

} // namespace wendlo::testing
