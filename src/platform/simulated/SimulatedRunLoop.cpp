#include "platform/simulated/SimulatedRunLoop.h"

#include <algorithm>
#include <cmath>

namespace wendlo {

struct SimulatedRunLoop::ScheduledTimer final : Timer {
    Date fireDate;
    double period = 0;
    TimerRepetition repetition = TimerRepetition::once;
    RunLoopMode mode = RunLoopMode::defaultMode;
    std::function<void()> action;
    std::uint64_t sequence = 0;
    double timerTolerance = 0;
    bool valid = true;

    void invalidate() override {
        valid = false;
        // Frees whatever the action captured, even if the caller keeps the timer.
        action = nullptr;
    }
    bool isValid() const override { return valid; }
    double interval() const override { return period; }
    double tolerance() const override { return timerTolerance; }
    void setTolerance(double seconds) override { timerTolerance = seconds; }
};

SimulatedRunLoop::SimulatedRunLoop(Date start) : SimulatedRunLoop(std::make_shared<Date>(start)) {}

SimulatedRunLoop::SimulatedRunLoop(std::shared_ptr<Date> time)
    : RunLoop([time] { return *time; }), time_(std::move(time)) {}

// Callers may hold timers longer than the loop lives; these then report themselves invalid and
// drop their actions.
SimulatedRunLoop::~SimulatedRunLoop() {
    for (auto& timer : timers_) {
        timer->invalidate();
    }
}

std::shared_ptr<Timer> SimulatedRunLoop::scheduleTimer(double interval, TimerRepetition repetition,
                                                       RunLoopMode mode, std::function<void()> action) {
    auto timer = std::make_shared<ScheduledTimer>();
    timer->period = std::max(interval, 0.0);
    timer->fireDate = now().addingSeconds(timer->period);
    timer->repetition = repetition;
    timer->mode = mode;
    timer->action = std::move(action);
    timer->sequence = nextSequence_++;
    timers_.push_back(timer);
    return timer;
}

void SimulatedRunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) {
    sources_.add(source, mode);
}

void SimulatedRunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) {
    sources_.remove(source, mode);
}

bool SimulatedRunLoop::containsSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) const {
    return sources_.contains(source, mode);
}

void SimulatedRunLoop::signal(const std::shared_ptr<RunLoopSource>& source) {
    sources_.signal(source);
}

void SimulatedRunLoop::dispatchAsync(std::function<void()> work) {
    mainQueue_.push_back(std::move(work));
}

void SimulatedRunLoop::dispatchAfter(double seconds, std::function<void()> work) {
    scheduleTimer(seconds, TimerRepetition::once, RunLoopMode::commonModes, std::move(work));
}

bool SimulatedRunLoop::performOnePendingItem() {
    if (!mainQueue_.empty()) {
        auto work = std::move(mainQueue_.front());
        mainQueue_.pop_front();
        if (work) {
            work();
        }
        return true;
    }
    if (auto source = sources_.takeFirstRunnableSignal(currentMode_)) {
        source->perform();
        return true;
    }
    if (auto timer = earliestRunnableTimer(now())) {
        fire(timer);
        return true;
    }
    return false;
}

std::shared_ptr<SimulatedRunLoop::ScheduledTimer> SimulatedRunLoop::earliestRunnableTimer(Date limit) const {
    std::shared_ptr<ScheduledTimer> earliest;
    for (const auto& timer : timers_) {
        if (!timer->valid || timer->fireDate > limit || !runsInMode(timer->mode, currentMode_)) {
            continue;
        }
        if (!earliest || timer->fireDate < earliest->fireDate ||
            (timer->fireDate == earliest->fireDate && timer->sequence < earliest->sequence)) {
            earliest = timer;
        }
    }
    return earliest;
}

void SimulatedRunLoop::fire(const std::shared_ptr<ScheduledTimer>& timer) {
    auto action = timer->action;
    if (timer->repetition == TimerRepetition::repeating && timer->period > 0) {
        // Firings missed while the loop did not run are skipped, not replayed.
        const double late = now().secondsSince(timer->fireDate);
        const double periods = std::floor(late / timer->period) + 1;
        timer->fireDate = timer->fireDate.addingSeconds(periods * timer->period);
        timer->sequence = nextSequence_++;
    } else {
        timer->invalidate();
    }
    std::erase_if(timers_, [](const auto& entry) { return !entry->valid; });
    if (action) {
        action();
    }
}

void SimulatedRunLoop::runUntilIdle() {
    // A bound on the work of one pass, so that work which endlessly schedules more work fails a test
    // instead of hanging it.
    for (int remaining = 1'000'000; remaining > 0 && performOnePendingItem(); --remaining) {
    }
}

void SimulatedRunLoop::advance(double seconds) {
    const Date target = now().addingSeconds(std::max(seconds, 0.0));
    runUntilIdle();
    while (auto timer = earliestRunnableTimer(target)) {
        setNow(std::max(now(), timer->fireDate));
        fire(timer);
        runUntilIdle();
    }
    setNow(std::max(now(), target));
    runUntilIdle();
}

std::size_t SimulatedRunLoop::validTimerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return timer->valid; }));
}

} // namespace wendlo
