#pragma once

#include "platform/RunLoop.h"
#include "platform/RunLoopSources.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QObject;
class QMenu;

namespace wendlo {

// The main run loop of the running program, over the Qt event loop of the thread that made it (a
// QCoreApplication must exist and its loop must run for anything to happen).
//
// - Timers are QTimers: precise, or coarse when their tolerance is at least 5 % of the interval.
//   A one-shot timer invalidates itself just before its action runs.
// - The main queue and the signalled sources run in one queued pass of the Qt loop, in the order they
//   were added or signalled; work added during a pass runs in the next pass, so a task that keeps
//   rescheduling itself never starves the loop's own events.
// - The loop runs in the default mode, or in event tracking while `setEventTracking(true)` (an open
//   menu); what runs in each follows `runsInMode`. Default-mode timers, sources and firings wait
//   while tracking and run when it ends. Nothing is dropped.
// - `now()` reads the system's wall clock.
//
// Create it with `make`; `installForTasks` routes every Task resumption through it.
class QtRunLoop final : public RunLoop, public std::enable_shared_from_this<QtRunLoop> {
public:
    static std::shared_ptr<QtRunLoop> make();
    ~QtRunLoop() override;

    std::shared_ptr<Timer> scheduleTimer(double interval, TimerRepetition repetition, RunLoopMode mode,
                                         std::function<void()> action) override;
    void addSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) override;
    void removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) override;
    bool containsSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) const override;
    void signal(const std::shared_ptr<RunLoopSource>& source) override;
    void dispatchAsync(std::function<void()> work) override;
    void dispatchAfter(double seconds, std::function<void()> work) override;

    // Task resumptions go through this loop from now on.
    void installForTasks();

    void setEventTracking(bool tracking);
    bool isEventTracking() const { return currentMode_ == RunLoopMode::eventTracking; }
    // The menu's aboutToShow and aboutToHide switch event tracking on and off.
    void trackEventsOf(QMenu& menu);

    // The timer's coarse/precise choice, for tests.
    static bool usesCoarseTimerForTesting(const Timer& timer);

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    explicit QtRunLoop(ConstructionKey);

private:
    class QtTimer;

    void schedulePass();
    void performPass();
    void fireTimer(const std::shared_ptr<QtTimer>& timer);
    void forget(const QtTimer* timer);

    std::unique_ptr<QObject> context_;
    RunLoopMode currentMode_ = RunLoopMode::defaultMode;
    bool passScheduled_ = false;
    std::deque<std::function<void()>> mainQueue_;
    RunLoopSources sources_;
    std::vector<std::shared_ptr<QtTimer>> timers_;
    // Default-mode timers that came due while tracking events, fired when tracking ends.
    std::vector<std::weak_ptr<QtTimer>> deferredTimers_;
};

} // namespace wendlo
