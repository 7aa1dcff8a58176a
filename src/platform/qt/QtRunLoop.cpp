/*
 * Maps timers, queued work and signalled sources onto Qt's event loop, with one plain QObject as
 * the receiver of its calls. Due timers go to fireTimer, while work and signals collect until
 * performPass takes them in one queued call. The current mode is checked at the moment of firing
 * or performing: what may not run is kept, and setEventTracking brings it back when the mode
 * changes. Callbacks hold the loop and the timers weakly, so one that arrives too late does
 * nothing.
 */
#include "platform/qt/QtRunLoop.h"

#include "platform/Task.h"

#include <QMenu>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace wendlo {

namespace {

constexpr double coarseToleranceRatio = 0.05;

// Rounds up, so that a timer is never set shorter than asked: 0.0004 s becomes 1 ms, not 0. The
// negated test also sends NaN to 0, and the clamp keeps the conversion to int defined.
int milliseconds(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    const double value = std::ceil(seconds * 1000.0);
    return value >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(value);
}

} // namespace

class QtRunLoop::QtTimer final : public Timer {
public:
    QtTimer(double interval, TimerRepetition repetition, RunLoopMode mode, std::function<void()> action)
        : interval_(std::max(interval, 0.0)), repetition_(repetition), mode_(mode),
          action_(std::move(action)) {
        timer_.setSingleShot(repetition == TimerRepetition::once);
        timer_.setInterval(milliseconds(interval_));
        timer_.setTimerType(Qt::PreciseTimer);
    }

    // Repeated calls return early. Clearing the action frees what it captured even if a caller
    // still holds the timer; forget then gives up the loop's own reference.
    void invalidate() override {
        if (!valid_) {
            return;
        }
        valid_ = false;
        timer_.stop();
        action_ = nullptr;
        if (auto loop = loop_.lock()) {
            loop->forget(this);
        }
    }
    bool isValid() const override { return valid_; }
    double interval() const override { return interval_; }
    double tolerance() const override { return tolerance_; }
    void setTolerance(double seconds) override {
        tolerance_ = std::max(seconds, 0.0);
        // For a 2 s timer a tolerance of 0.1 s is coarse and 0.09 s precise; the 1e-9 lets a
        // tolerance of exactly 5 % pass despite rounding. A zero interval stays precise.
        const bool coarse = interval_ > 0 && tolerance_ >= interval_ * coarseToleranceRatio - 1e-9;
        const Qt::TimerType type = coarse ? Qt::CoarseTimer : Qt::PreciseTimer;
        if (type != timer_.timerType()) {
            const bool active = timer_.isActive();
            const int remaining = timer_.remainingTime();
            timer_.setTimerType(type);
            if (active) {
                timer_.start(std::max(remaining, 0));
                timer_.setInterval(milliseconds(interval_));
            }
        }
    }

    QTimer timer_;
    double interval_;
    double tolerance_ = 0;
    TimerRepetition repetition_;
    RunLoopMode mode_;
    std::function<void()> action_;
    std::weak_ptr<QtRunLoop> loop_;
    bool valid_ = true;
    // Set while the timer waits in deferredTimers_, so that it is entered there once.
    bool deferred_ = false;
};

std::shared_ptr<QtRunLoop> QtRunLoop::make() {
    return std::make_shared<QtRunLoop>(ConstructionKey());
}

// The context object belongs to the constructing thread, so queued calls and timer slots run
// there; destroying it discards the calls still queued.
QtRunLoop::QtRunLoop(ConstructionKey) : RunLoop(systemWallClock), context_(std::make_unique<QObject>()) {}

QtRunLoop::~QtRunLoop() {
    // Callers may still hold these timers, so each is stopped and marked invalid before the loop
    // goes.
    for (const auto& timer : std::exchange(timers_, {})) {
        timer->valid_ = false;
        timer->timer_.stop();
        timer->action_ = nullptr;
    }
}

std::shared_ptr<Timer> QtRunLoop::scheduleTimer(double interval, TimerRepetition repetition, RunLoopMode mode,
                                                std::function<void()> action) {
    auto timer = std::make_shared<QtTimer>(interval, repetition, mode, std::move(action));
    timer->loop_ = weak_from_this();
    // The timer owns the QTimer whose connection owns this lambda, so a strong capture would keep
    // the timer alive for good. The two locks keep loop and timer alive while the action runs.
    QObject::connect(&timer->timer_, &QTimer::timeout, context_.get(),
                     [weakLoop = weak_from_this(), weakTimer = std::weak_ptr<QtTimer>(timer)] {
                         auto loop = weakLoop.lock();
                         auto strongTimer = weakTimer.lock();
                         if (loop && strongTimer) {
                             loop->fireTimer(strongTimer);
                         }
                     });
    timers_.push_back(timer);
    timer->timer_.start();
    return timer;
}

void QtRunLoop::fireTimer(const std::shared_ptr<QtTimer>& timer) {
    if (!timer->valid_) {
        return;
    }
    if (!runsInMode(timer->mode_, currentMode_)) {
        // Fires once when the mode allows it again, however many periods passed meanwhile.
        if (!timer->deferred_) {
            timer->deferred_ = true;
            deferredTimers_.push_back(timer);
        }
        // Stopped so that it does not keep waking the loop; the late firing starts it again with a
        // full interval. A 1 s timer held back for 10 s thus fires once, then again 1 s later.
        if (timer->repetition_ == TimerRepetition::repeating) {
            timer->timer_.stop();
        }
        return;
    }
    timer->deferred_ = false;
    // Copied because invalidate clears action_, both just below for a one-shot timer and when an
    // action invalidates its own timer while running.
    auto action = timer->action_;
    if (timer->repetition_ == TimerRepetition::once) {
        timer->invalidate();
    } else if (!timer->timer_.isActive()) {
        timer->timer_.start();
    }
    if (action) {
        action();
    }
}

void QtRunLoop::forget(const QtTimer* timer) {
    const auto entry = std::find_if(timers_.begin(), timers_.end(),
                                    [timer](const auto& held) { return held.get() == timer; });
    if (entry == timers_.end()) {
        return;
    }
    // The timer may be invalidating itself from inside its QTimer's signal: the QTimer must outlive
    // that emission, so the loop's reference goes on the next pass.
    QMetaObject::invokeMethod(
        context_.get(), [released = std::move(*entry)] {}, Qt::QueuedConnection);
    timers_.erase(entry);
}

void QtRunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) {
    if (source && !containsSource(source, mode)) {
        sources_.add(source, mode);
        // A source may have been signalled before it was added; a pass that finds it not runnable
        // keeps the signal but queues no further pass for it.
        if (sources_.hasSignals()) {
            schedulePass();
        }
    }
}

void QtRunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) {
    sources_.remove(source, mode);
}

bool QtRunLoop::containsSource(const std::shared_ptr<RunLoopSource>& source, RunLoopMode mode) const {
    return sources_.contains(source, mode);
}

void QtRunLoop::signal(const std::shared_ptr<RunLoopSource>& source) {
    if (!source) {
        return;
    }
    sources_.signal(source);
    schedulePass();
}

void QtRunLoop::dispatchAsync(std::function<void()> work) {
    mainQueue_.push_back(std::move(work));
    schedulePass();
}

void QtRunLoop::dispatchAfter(double seconds, std::function<void()> work) {
    // The handle is dropped, so the caller cannot cancel the work; timers_ keeps the timer alive
    // until it fires.
    scheduleTimer(seconds, TimerRepetition::once, RunLoopMode::commonModes, std::move(work));
}

void QtRunLoop::installForTasks() {
    installTaskRunLoop(weak_from_this());
}

void QtRunLoop::schedulePass() {
    if (passScheduled_) {
        return;
    }
    passScheduled_ = true;
    QMetaObject::invokeMethod(
        context_.get(),
        [weakLoop = weak_from_this()] {
            if (auto loop = weakLoop.lock()) {
                loop->performPass();
            }
        },
        Qt::QueuedConnection);
}

void QtRunLoop::performPass() {
    // Cleared before anything runs, so that work which spins a nested event loop can still get
    // passes there.
    passScheduled_ = false;
    // Taken whole: if A dispatches B, A runs in this pass and B in the next.
    auto work = std::exchange(mainQueue_, {});
    auto signalled = sources_.takeSignals();
    for (auto& item : work) {
        if (item) {
            item();
        }
    }
    for (const auto& entry : signalled) {
        auto source = entry.lock();
        if (!source || !source->isValid()) {
            continue;
        }
        if (sources_.runsIn(source, currentMode_)) {
            source->perform();
        } else {
            // Not on the loop in a mode that runs now: it stays signalled until it is.
            sources_.signal(source);
        }
    }
    // Signals that must wait for another mode do not count here, or passes would requeue
    // themselves endlessly until the mode changed.
    if (!mainQueue_.empty() || sources_.hasRunnableSignal(currentMode_)) {
        schedulePass();
    }
}

void QtRunLoop::setEventTracking(bool tracking) {
    const RunLoopMode mode = tracking ? RunLoopMode::eventTracking : RunLoopMode::defaultMode;
    if (mode == currentMode_) {
        return;
    }
    currentMode_ = mode;
    auto deferred = std::exchange(deferredTimers_, {});
    for (const auto& entry : deferred) {
        auto timer = entry.lock();
        if (!timer || !timer->valid_) {
            continue;
        }
        timer->deferred_ = false;
        if (runsInMode(timer->mode_, currentMode_)) {
            // Through the queue, so that the firing happens on a pass of the loop, not inside the
            // menu's signal.
            dispatchAsync([weakLoop = weak_from_this(), weakTimer = std::weak_ptr<QtTimer>(timer)] {
                auto loop = weakLoop.lock();
                auto strongTimer = weakTimer.lock();
                if (loop && strongTimer) {
                    // fireTimer checks the mode again, so a timer is deferred once more if
                    // tracking resumed before this pass.
                    loop->fireTimer(strongTimer);
                }
            });
        } else {
            timer->deferred_ = true;
            deferredTimers_.push_back(timer);
        }
    }
    if (sources_.hasSignals()) {
        schedulePass();
    }
}

void QtRunLoop::trackEventsOf(QMenu& menu) {
    QObject::connect(&menu, &QMenu::aboutToShow, context_.get(), [weakLoop = weak_from_this()] {
        if (auto loop = weakLoop.lock()) {
            loop->setEventTracking(true);
        }
    });
    QObject::connect(&menu, &QMenu::aboutToHide, context_.get(), [weakLoop = weak_from_this()] {
        if (auto loop = weakLoop.lock()) {
            loop->setEventTracking(false);
        }
    });
}

bool QtRunLoop::usesCoarseTimerForTesting(const Timer& timer) {
    const auto* qtTimer = dynamic_cast<const QtTimer*>(&timer);
    return qtTimer && qtTimer->timer_.timerType() == Qt::CoarseTimer;
}

} // namespace wendlo
