/*
 * Feeds events to the frozen queue and checks in what order they are offered to the taps, answered
 * or given up. QueueFixture plays the taps: a push reaches its deliver handler, which writes to
 * `record` and replies from the fixture's sets, and the queue then reports the outcome through
 * answered or gaveUp. Time moves only when a test advances the simulated run loop, so a deadline
 * is crossed exactly where the test says. The last test drives the whole tap system on a real
 * server instead and looks at what the focused client receives.
 */
#include "X11EventTapFixture.h"
#include "platform/x11/X11FrozenEventQueue.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <set>

namespace wendlo::testing {
namespace {

using Passage = X11FrozenEventQueue::Passage;
// Waits are written as multiples of this, so they stay on the same side of the deadline if the
// constant changes.
constexpr double interval = X11FrozenEventQueue::watchdogInterval;
// Must match the logged wording: with any other text the checks that nothing was logged would pass
// without proving anything.
const std::string gaveUpLine = "no event tap answered a key within 100 ms; the key was passed on";

// Makes a key press, never a release. The code goes only into `x11KeyCode` here;
// QueueFixture::push copies it into the event, where the deliver handler reads it.
X11PendingEvent key(xcb_keycode_t keyCode, xcb_timestamp_t time = XCB_CURRENT_TIME) {
    X11PendingEvent pending;
    pending.isKey = true;
    pending.isPress = true;
    pending.x11KeyCode = keyCode;
    pending.time = time;
    pending.event.type = EventTypeCode::keyDown;
    return pending;
}

// Leaves `isKey` and the time untouched, which is what sets it apart from key() for the queue.
X11PendingEvent modifierChange() {
    X11PendingEvent pending;
    pending.event.type = EventTypeCode::flagsChanged;
    return pending;
}

// The taps as a table: a key whose code is in `waitingKeys` (or any event while `noTapCanTakeAnything`)
// finds no tap able to take it now; a key in `swallowedKeys` is swallowed. Records what the queue
// did, in order: "deliver 7", "swallowed 7", "passed 7", "gave up 7", "passed flags".
struct QueueFixture {
    // The handlers keep `this`, so a fixture must stay where it was built.
    QueueFixture() {
        queue = std::make_unique<X11FrozenEventQueue>(
            session.runLoop,
            X11FrozenEventQueue::Handlers{
                .deliver =
                    [this](Event& event) {
                        const auto code = static_cast<xcb_keycode_t>(
                            eventIntegerValueField(event, EventField::keyboardEventKeycode));
                        // Written before the answer is chosen, so an offer that ends in waiting
                        // leaves a "deliver" with no outcome after it, and a later offer of the
                        // same key adds another.
                        record.push_back("deliver " + name(event));
                        timesSeenByTheTaps.push_back(queue->lastEventTime());
                        // The hook is emptied before it runs. If it stayed set, the delivery of
                        // the key it pushes would run it again and push another, without end.
                        if (duringDelivery) {
                            std::exchange(duringDelivery, nullptr)();
                        }
                        // A modifier change is kept out of the code lookup and waits only under
                        // `noTapCanTakeAnything`.
                        if (noTapCanTakeAnything ||
                            (event.type != EventTypeCode::flagsChanged && waitingKeys.contains(code))) {
                            return Passage::waiting;
                        }
                        return swallowedKeys.contains(code) ? Passage::swallowed : Passage::passed;
                    },
                .answered =
                    [this](const X11PendingEvent& pending, bool swallowed) {
                        record.push_back((swallowed ? "swallowed " : "passed ") + name(pending.event));
                    },
                .gaveUp =
                    [this](const X11PendingEvent& pending) {
                        record.push_back("gave up " + name(pending.event));
                    },
                .passEnded = [this] { ++passes; },
            });
    }
    static std::string name(const Event& event) {
        return event.type == EventTypeCode::flagsChanged
                   ? "flags"
                   : std::to_string(eventIntegerValueField(event, EventField::keyboardEventKeycode));
    }
    void push(X11PendingEvent pending) {
        pending.event.setIntegerField(EventField::keyboardEventKeycode, pending.x11KeyCode);
        queue->push(std::move(pending));
    }
    bool logged() const {
        return session.log->contains(LogCategory::shortcutInterception, LogLevel::error, gaveUpLine);
    }

    // Declared before the queue, which is given its run loop, so it is destroyed after the queue.
    SimulatedSession session;
    std::unique_ptr<X11FrozenEventQueue> queue;
    std::set<xcb_keycode_t> waitingKeys;
    std::set<xcb_keycode_t> swallowedKeys;
    bool noTapCanTakeAnything = false;
    std::function<void()> duringDelivery;
    std::vector<std::string> record;
    std::vector<xcb_timestamp_t> timesSeenByTheTaps;
    int passes = 0;
};

TEST(X11FrozenEventQueueTest, EachEventIsAnsweredInTurnAsTheTapsDecide) {
    QueueFixture fixture;
    fixture.swallowedKeys = {23};
    fixture.push(key(23));
    fixture.push(modifierChange());
    fixture.push(key(38));
    EXPECT_EQ(fixture.record, (std::vector<std::string>{"deliver 23", "swallowed 23", "deliver flags",
                                                        "passed flags", "deliver 38", "passed 38"}));
    EXPECT_TRUE(fixture.queue->empty());
    // Three passes, because each push found the queue empty and idle and emptied it again before
    // returning.
    EXPECT_EQ(fixture.passes, 3);
}

TEST(X11FrozenEventQueueTest, AKeyNoTapCanTakeWaitsForTheWatchdogAndIsThenGivenUp) {
    QueueFixture fixture;
    fixture.waitingKeys = {49};
    fixture.push(key(49));
    fixture.session.runLoop->advance(interval * 0.9);
    EXPECT_EQ(fixture.queue->size(), 1u);
    EXPECT_FALSE(fixture.logged()) << "the key waits out the whole interval";

    // 0.9 and 0.2 add up to 1.1 intervals, just past the deadline.
    fixture.session.runLoop->advance(interval * 0.2);
    EXPECT_TRUE(fixture.queue->empty());
    EXPECT_TRUE(fixture.logged());
    EXPECT_EQ(fixture.record, (std::vector<std::string>{"deliver 49", "gave up 49"}))
        << "given up, not answered";
}

TEST(X11FrozenEventQueueTest, EventsBehindAWaitingKeyWaitWithItAndGoOnInOrderOnceATapCanTakeThem) {
    QueueFixture fixture;
    fixture.waitingKeys = {49};
    fixture.push(key(49));
    fixture.push(modifierChange());
    fixture.push(key(38));
    EXPECT_EQ(fixture.queue->size(), 3u);

    fixture.waitingKeys.clear(); // the tap is enabled again
    fixture.session.runLoop->advance(interval * 0.5);
    fixture.queue->deliver();
    EXPECT_TRUE(fixture.queue->empty());
    // Only the last six entries are compared. Before them stand the earlier offers of 49 that
    // ended in waiting, and how many there were does not matter here.
    EXPECT_EQ(std::vector<std::string>(fixture.record.end() - 6, fixture.record.end()),
              (std::vector<std::string>{"deliver 49", "passed 49", "deliver flags", "passed flags",
                                        "deliver 38", "passed 38"}));
    // Now 1.5 intervals after 49 was pushed: a watchdog still running from then would have logged.
    fixture.session.runLoop->advance(interval);
    EXPECT_FALSE(fixture.logged()) << "the watchdog went with the wait";
}

TEST(X11FrozenEventQueueTest, AnEventThatIsNoKeyNeverHoldsTheQueueUp) {
    QueueFixture fixture;
    fixture.noTapCanTakeAnything = true;
    fixture.push(modifierChange());
    EXPECT_TRUE(fixture.queue->empty());
    // The handler answered waiting, yet the event counts as passed: only a key may block those
    // behind it.
    EXPECT_EQ(fixture.record, (std::vector<std::string>{"deliver flags", "passed flags"}));
    fixture.session.runLoop->advance(interval * 2);
    EXPECT_FALSE(fixture.logged());
}

TEST(X11FrozenEventQueueTest, EveryWaitingKeyGetsAWholeIntervalOfItsOwn) {
    QueueFixture fixture;
    fixture.waitingKeys = {49, 38};
    fixture.push(key(49));
    fixture.session.runLoop->advance(interval * 0.5);
    fixture.push(key(38)); // behind the first: does not start a watchdog of its own yet
    // In intervals from the first push, 49 is due at 1.0 and this stops at 1.1. The next stop is
    // 1.9, where 38 would be gone had its time run from its own push at 0.5. The last is 2.2, a
    // whole interval after 49 was given up.
    fixture.session.runLoop->advance(interval * 0.6);
    EXPECT_EQ(fixture.queue->size(), 1u) << "the first is given up at its own deadline";
    fixture.session.runLoop->advance(interval * 0.8);
    EXPECT_EQ(fixture.queue->size(), 1u) << "the second waits a whole interval from then";
    fixture.session.runLoop->advance(interval * 0.3);
    EXPECT_TRUE(fixture.queue->empty());
    EXPECT_EQ(fixture.session.log->count(gaveUpLine), 2u);
    EXPECT_EQ(std::count(fixture.record.begin(), fixture.record.end(), "gave up 38"), 1);
}

TEST(X11FrozenEventQueueTest, AnEventArrivingWhileTheTapsRunIsDeliveredAfterTheOneTheyHold) {
    QueueFixture fixture;
    // A tap waits for a reply; the event pump hands on what arrived meanwhile.
    fixture.duringDelivery = [&] { fixture.push(key(38)); };
    // Key 38 is pushed from inside the delivery of 23. It is only queued there, and the pass
    // already running takes it once 23 has its answer.
    fixture.push(key(23));
    EXPECT_EQ(fixture.record,
              (std::vector<std::string>{"deliver 23", "passed 23", "deliver 38", "passed 38"}));
    EXPECT_EQ(fixture.passes, 1) << "one pass: the inner push found delivery running";
}

TEST(X11FrozenEventQueueTest, TheTapsSeeTheServerTimeOfTheEventTheyAreAnswering) {
    QueueFixture fixture;
    fixture.push(key(23, 1000));
    fixture.push(modifierChange()); // carries no time of its own
    fixture.push(key(38, 1040));
    // The middle 1000 is the time of key 23, kept because the modifier change brings none to
    // replace it.
    EXPECT_EQ(fixture.timesSeenByTheTaps, (std::vector<xcb_timestamp_t>{1000, 1000, 1040}));
    EXPECT_EQ(fixture.queue->lastEventTime(), 1040u);
}

// The watchdog through the whole system on a real server: the key reaches the focused client.
using X11FrozenEventQueueOnADesktopTest = X11EventTapTest;

TEST_F(X11FrozenEventQueueOnADesktopTest, TheWatchdogPassesAFrozenKeyOnWhenNoTapCanTakeIt) {
    // With the interceptor's tap off nothing can take the key, so the server's freeze lasts until
    // the watchdog ends it.
    taps->enableTap(*interceptor->eventTap(), false);
    pressHoldAndTap("LALT", "TLDE");
    ASSERT_TRUE(runUntil([&] { return taps->pendingEventCountForTesting() > 0; }));
    client->drain();
    EXPECT_FALSE(client->hasReceived("TLDE", true)) << "the keyboard waits for the tap";
    // The watchdog's time is advanced by hand, while runUntil waits for the real server and
    // client.
    session.runLoop->advance(X11EventTapSystem::watchdogInterval);
    ASSERT_TRUE(runUntil([&] { return client->hasReceived("TLDE", true); }));
    EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                      "no event tap answered a key within 100 ms; the key was passed on"));
    // pressHoldAndTap left Alt down. It must go up before the second session below presses it
    // again.
    client->release("LALT");
    settle();
    EXPECT_FALSE(overlay->presented);

    // The passed key leaves nothing behind: the next session takes and gives back the keyboard.
    taps->enableTap(*interceptor->eventTap(), true);
    pressHoldAndTap("LALT", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented && taps->holdsKeyboard(); }));
    client->release("LALT");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    EXPECT_FALSE(taps->holdsKeyboard());
}

} // namespace
} // namespace wendlo::testing
