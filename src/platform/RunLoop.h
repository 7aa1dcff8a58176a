#pragma once

#include "platform/Date.h"

#include <functional>
#include <memory>

namespace wendlo {

// Run-loop modes. An item added in `commonModes` runs in every common mode (the default mode and
// event tracking); one added in a single mode runs only while the loop runs in that mode.
enum class RunLoopMode { defaultMode, eventTracking, commonModes };

// The one mode rule of every run loop: whether work added in `added` runs while the loop runs in
// `running` (the default mode or event tracking). Work that may not run now waits; it is never dropped.
constexpr bool runsInMode(RunLoopMode added, RunLoopMode running) {
    return added == running || added == RunLoopMode::commonModes;
}

// A scheduled timer. Invalidating it stops it for good; a one-shot timer invalidates itself after
// firing. The action runs on the main run loop.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
    virtual double interval() const = 0;
    virtual double tolerance() const = 0;
    virtual void setTolerance(double seconds) = 0;
};

enum class TimerRepetition { once, repeating };

// A run-loop source (CFRunLoopSource): work that an outside party signals and the run loop performs
// on its next pass in a mode the source was added in. Event taps and Accessibility observers deliver
// through one.
class RunLoopSource {
public:
    explicit RunLoopSource(std::function<void()> perform) : perform_(std::move(perform)) {}
    void perform() const {
        if (perform_) {
            perform_();
        }
    }
    bool isValid() const { return valid_; }
    void invalidate() { valid_ = false; }

private:
    std::function<void()> perform_;
    bool valid_ = true;
};

// The main run loop and the main dispatch queue. Everything the program does runs here, on one thread.
class RunLoop {
public:
    virtual ~RunLoop() = default;

    // The current date on this loop's clock.
    Date now() const { return clock_(); }
    // The loop's clock as a value: it holds only what it reads, so it stays safe to call after the loop
    // is gone (a virtual clock then keeps reading the last time its loop reached).
    Clock clock() const { return clock_; }

    // Schedules a timer; for a repeating timer `interval` is the period, for a one-shot the delay.
    virtual std::shared_ptr<Timer> scheduleTimer(double interval, TimerRepetition repetition,
                                                 RunLoopMode mode, std::function<void()> action) = 0;

    virtual void addSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) = 0;
    virtual void removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) = 0;
    virtual bool containsSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) const = 0;
    // Asks the loop to perform `source` on its next pass in a mode the source was added in.
    virtual void signal(const std::shared_ptr<RunLoopSource>& source) = 0;

    // The main dispatch queue: work that runs on a later pass of the loop, in the common modes.
    virtual void dispatchAsync(std::function<void()> work) = 0;
    virtual void dispatchAfter(double seconds, std::function<void()> work) = 0;

protected:
    explicit RunLoop(Clock clock) : clock_(std::move(clock)) {}

private:
    Clock clock_;
};

} // namespace wendlo
