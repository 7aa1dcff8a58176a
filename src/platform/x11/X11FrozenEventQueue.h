#pragma once

#include "platform/EventTap.h"
#include "platform/EventTapTable.h"
#include "platform/Logging.h"
#include "platform/RunLoop.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

namespace wendlo {

// An event read from the server and not yet answered by the taps.
struct X11PendingEvent {
    Event event;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    bool isKey = false;
    bool isPress = false;
    xcb_keycode_t x11KeyCode = 0;
    xcb_key_press_event_t key{}; // the key event as the server sent it
    // Whether the key reached this program because it held the keyboard (rather than through a
    // shortcut grab).
    bool cameThroughKeyboardHold = false;
};

// The events read from the server, in their order, until the taps have answered each: the keyboard as
// far as everyone else is concerned is frozen behind the first of them.
//
// Each event goes down the taps (`Handlers::deliver`) in turn and is then answered
// (`Handlers::answered`, whether a tap swallowed it). A key that no tap can take right now (every
// interested tap disabled, or its source off the run loop) stops the queue and waits, for a tap to
// become able (`deliver` is called again) or at most `watchdogInterval` seconds of the run loop's
// clock: then the watchdog logs it, takes it off the queue unanswered (`Handlers::gaveUp`, which
// passes it on) and the queue goes on. Any other event no tap can take is answered as passed.
//
// Delivery is not re-entrant: `deliver` from inside a handler returns at once, the running pass
// goes on with what was queued meanwhile. `Handlers::passEnded` follows every pass. Main thread only.
class X11FrozenEventQueue {
public:
    static constexpr double watchdogInterval = 0.1;
    using Passage = EventTapTable::Passage;
    struct Handlers {
        std::function<Passage(Event&)> deliver;
        std::function<void(const X11PendingEvent&, bool swallowed)> answered;
        std::function<void(const X11PendingEvent&)> gaveUp;
        std::function<void()> passEnded;
    };

    X11FrozenEventQueue(std::shared_ptr<RunLoop> runLoop, Handlers handlers);
    ~X11FrozenEventQueue();
    X11FrozenEventQueue(const X11FrozenEventQueue&) = delete;
    X11FrozenEventQueue& operator=(const X11FrozenEventQueue&) = delete;

    // Queues the event, then delivers what can be delivered.
    void push(X11PendingEvent pending);
    void deliver();
    bool isDelivering() const { return delivering_; }
    std::size_t size() const { return pending_.size(); }
    bool empty() const { return pending_.empty(); }
    // The server time of the last event handed to the taps (set before they run: what they do on its
    // behalf, activating a window, carries it).
    xcb_timestamp_t lastEventTime() const { return lastEventTime_; }

private:
    void watchdogFired();

    std::shared_ptr<RunLoop> runLoop_;
    Handlers handlers_;
    Logger log_{LogCategory::shortcutInterception};
    std::deque<X11PendingEvent> pending_;
    bool delivering_ = false;
    std::shared_ptr<Timer> watchdog_;
    xcb_timestamp_t lastEventTime_ = XCB_CURRENT_TIME;
    // The watchdog does nothing once the queue is gone.
    std::shared_ptr<X11FrozenEventQueue*> lifetime_ = std::make_shared<X11FrozenEventQueue*>(this);
};

} // namespace wendlo
