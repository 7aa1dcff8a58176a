#pragma once

#include "platform/RunLoop.h"
#include "platform/RunLoopSources.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace wendlo {

// The main run loop on virtual time, the fixture of every test. Nothing happens until the test runs
// the loop: `runUntilIdle()` performs everything due now; `advance(seconds)` lets virtual time pass and
// fires every timer and delayed dispatch due in that span in time order, deterministically (equal
// times fire in scheduling order), with `now()` reading each firing's own time. Timers and sources run
// only while the loop runs in a mode they were added in (`setCurrentMode`, by `runsInMode`); the main
// queue runs in the common modes. Tolerance is recorded but never moves a firing. Virtual time is
// held apart from the loop, so that a clock taken from it stays safe to read after the loop is gone.
class SimulatedRunLoop final : public RunLoop, public std::enable_shared_from_this<SimulatedRunLoop> {
public:
    explicit SimulatedRunLoop(Date start = Date::fromSecondsSinceReferenceDate(788918400.0));
    ~SimulatedRunLoop() override;

    std::shared_ptr<Timer> scheduleTimer(double interval, TimerRepetition repetition, RunLoopMode mode,
                                         std::function<void()> action) override;
    void addSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) override;
    void removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) override;
    bool containsSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) const override;
    void signal(const std::shared_ptr<RunLoopSource>& source) override;
    void dispatchAsync(std::function<void()> work) override;
    void dispatchAfter(double seconds, std::function<void()> work) override;

    // Test controls.
    void runUntilIdle();
    void advance(double seconds);
    // The main thread was blocked for `seconds` (a messaging timeout paid): the clock moves, nothing fires.
    void advanceClockWithoutRunning(double seconds) { setNow(now().addingSeconds(seconds)); }
    void setCurrentMode(RunLoopMode mode) { currentMode_ = mode; }
    // Whether `source` is on the loop in a mode that runs now: what an event tap delivers through.
    bool runsNow(const std::shared_ptr<RunLoopSource>& source) const {
        return sources_.runsIn(source, currentMode_);
    }
    std::size_t validTimerCount() const;

private:
    struct ScheduledTimer;

    explicit SimulatedRunLoop(std::shared_ptr<Date> time);
    void setNow(Date date) { *time_ = date; }
    bool performOnePendingItem();
    std::shared_ptr<ScheduledTimer> earliestRunnableTimer(Date limit) const;
    void fire(const std::shared_ptr<ScheduledTimer>& timer);

    std::shared_ptr<Date> time_;
    RunLoopMode currentMode_ = RunLoopMode::defaultMode;
    std::uint64_t nextSequence_ = 0;
    std::vector<std::shared_ptr<ScheduledTimer>> timers_;
    RunLoopSources sources_;
    std::deque<std::function<void()>> mainQueue_;
};

} // namespace wendlo
