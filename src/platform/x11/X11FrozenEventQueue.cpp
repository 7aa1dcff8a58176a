#include "platform/x11/X11FrozenEventQueue.h"

#include "platform/WeakTarget.h"

#include <utility>

namespace wendlo {

X11FrozenEventQueue::X11FrozenEventQueue(std::shared_ptr<RunLoop> runLoop, Handlers handlers)
    : runLoop_(std::move(runLoop)), handlers_(std::move(handlers)) {}

X11FrozenEventQueue::~X11FrozenEventQueue() {
    if (watchdog_) {
        watchdog_->invalidate();
    }
}

void X11FrozenEventQueue::push(X11PendingEvent pending) {
    pending_.push_back(std::move(pending));
    deliver();
}

void X11FrozenEventQueue::deliver() {
    if (delivering_) {
        return;
    }
    delivering_ = true;
    while (!pending_.empty()) {
        Event travelling = pending_.front().event;
        if (pending_.front().time != XCB_CURRENT_TIME) {
            lastEventTime_ = pending_.front().time;
        }
        const Passage passage = handlers_.deliver(travelling);
        if (passage == Passage::waiting && pending_.front().isKey) {
            if (!watchdog_) {
                // Bounds the wait: no key waits for a tap for long.
                watchdog_ = runLoop_->scheduleTimer(
                    watchdogInterval, TimerRepetition::once, RunLoopMode::commonModes,
                    weaklyBound(lifetime_, [](X11FrozenEventQueue* queue) { queue->watchdogFired(); }));
            }
            break;
        }
        const X11PendingEvent done = pending_.front();
        pending_.pop_front();
        handlers_.answered(done, passage == Passage::swallowed);
    }
    if (pending_.empty() && watchdog_) {
        watchdog_->invalidate();
        watchdog_.reset();
    }
    delivering_ = false;
    handlers_.passEnded();
}

void X11FrozenEventQueue::watchdogFired() {
    watchdog_.reset();
    if (delivering_ || pending_.empty()) {
        return;
    }
    log_.error("no event tap answered a key within 100 ms; the key was passed on");
    const X11PendingEvent stuck = pending_.front();
    pending_.pop_front();
    handlers_.gaveUp(stuck);
    deliver();
}

} // namespace wendlo
