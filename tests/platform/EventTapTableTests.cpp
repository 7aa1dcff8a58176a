/*
 * Sends key events through a table of event taps and checks who sees them, what comes out and when
 * taps are told that they were disabled. Each test builds a TableFixture, adds ScriptedTap objects
 * whose answers are fixed beforehand, and reads the shared record of calls afterwards. Events are
 * delivered directly by the caller, whereas notices wait until the simulated run loop runs a tap's
 * source. A tap therefore needs its source on the loop, and must be enabled, to take an event.
 */
#include "platform/EventTapTable.h"
#include "platform/simulated/SimulatedRunLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wendlo {
namespace {

using Passage = EventTapTable::Passage;

// A tap's answer to each event: the event itself, null, or the key code 99 in its place. Records
// "name:keyCode" for every event it sees and "name:notice" for every notice.
struct ScriptedTap {
    enum class Answer { pass, null, replace };
    std::string name;
    Answer answer = Answer::pass;
    // Set by TableFixture::add, so a tap must be added before its callback can run. All taps of a
    // fixture write to the same record, which makes the order between taps visible.
    std::vector<std::string>* record = nullptr;
    // Kept in the tap because the callback returns a pointer to it, which must stay valid after
    // the callback has returned.
    Event replacement;

    // The table knows only a plain function and a user pointer, so the tap gets itself back from
    // userInfo.
    static Event* callback(EventTapProxy, EventType type, Event* event, void* userInfo) {
        auto& tap = *static_cast<ScriptedTap*>(userInfo);
        // Notices are handled before the key code is read, and the scripted answer does not apply
        // to them.
        if (type == EventTypeCode::tapDisabledByUserInput) {
            tap.record->push_back(tap.name + ":notice");
            return event;
        }
        tap.record->push_back(
            tap.name + ":" +
            std::to_string(eventIntegerValueField(*event, EventField::keyboardEventKeycode)));
        switch (tap.answer) {
        case Answer::pass:
            return event;
        case Answer::null:
            return nullptr;
        // Copies the incoming event before changing its key code, so everything else in it is kept
        // and the original stays untouched.
        case Answer::replace:
            tap.replacement = *event;
            tap.replacement.setIntegerField(EventField::keyboardEventKeycode, 99);
            return &tap.replacement;
        }
        return event;
    }
};

// Holds a table, its run loop and the record of calls. Taps are registered by address and the
// sources' callbacks capture the fixture itself, so neither a tap nor the fixture may be moved
// while the table is in use.
struct TableFixture {
    // A tap on the loop in the common modes, unless `onTheLoop` is false.
    EventTapHandle add(ScriptedTap& tap, EventTapPlacement placement = EventTapPlacement::tailAppendEventTap,
                       EventTapOptions options = EventTapOptions::defaultTap, bool onTheLoop = true,
                       EventMask interests = eventMaskBit(EventTypeCode::keyDown)) {
        tap.record = &record;
        const EventTapHandle handle = table.add(placement, options, interests, &ScriptedTap::callback, &tap);
        // When the loop runs this source, the notices waiting for this one tap are delivered.
        auto source =
            table.makeSource(handle, [this, handle] { table.deliverPendingNotices(handle, nullptr); });
        // Holds the source even when it is not put on the loop, so that case is about a source
        // that exists but is not scheduled.
        sources.push_back(source);
        if (onTheLoop) {
            runLoop->addSource(source, RunLoopMode::commonModes);
        }
        return handle;
    }
    // Starts from a fresh event each time. The event is a member so that a test can look
    // afterwards at what the taps made of it.
    Passage deliverKey(std::int64_t keyCode = 7) {
        event = Event{};
        event.type = EventTypeCode::keyDown;
        event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
        return table.deliver(event, nullptr, *runLoop);
    }

    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    EventTapTable table;
    std::vector<std::shared_ptr<RunLoopSource>> sources;
    std::vector<std::string> record;
    Event event;
};

// The tap added second stands first because it is inserted at the head. It sees key code 7 and
// answers 99, the tail then sees 99, and the caller's event ends with 99 as well.
TEST(EventTapTableTest, AnEventGoesDownTheStreamHeadInsertedFirstEachTapSeeingWhatTheOneBeforeAnswered) {
    TableFixture fixture;
    ScriptedTap tail{"tail"};
    ScriptedTap head{"head", ScriptedTap::Answer::replace};
    fixture.add(tail);
    fixture.add(head, EventTapPlacement::headInsertEventTap);
    EXPECT_EQ(fixture.deliverKey(), Passage::passed);
    EXPECT_EQ(fixture.record, (std::vector<std::string>{"head:7", "tail:99"}));
    EXPECT_EQ(eventIntegerValueField(fixture.event, EventField::keyboardEventKeycode), 99);
}

// Both of the first two taps answer null. The listener's null is ignored and the event goes on;
// the swallower's null stops it, so the last tap records nothing.
TEST(EventTapTableTest, ATapThatMaySwallowEndsTheStreamWithNullAndAListenOnlyTapCannot) {
    TableFixture fixture;
    ScriptedTap listener{"listener", ScriptedTap::Answer::null};
    ScriptedTap swallower{"swallower", ScriptedTap::Answer::null};
    ScriptedTap last{"last"};
    fixture.add(listener, EventTapPlacement::tailAppendEventTap, EventTapOptions::listenOnly);
    fixture.add(swallower);
    fixture.add(last);
    EXPECT_EQ(fixture.deliverKey(), Passage::swallowed);
    EXPECT_EQ(fixture.record, (std::vector<std::string>{"listener:7", "swallower:7"}));
}

// In each row one tap is set up by the flags, and a second, listen-only tap may take the event.
// Waiting needs an interested tap that is disabled or off the loop, and no other taker: once the
// second tap has seen the event, it counts as passed.
TEST(EventTapTableTest, AnEventWaitsOnlyWhenNoTapTookItAndAnInterestedOneCouldLater) {
    const struct {
        const char* name;
        bool disabled;
        bool onTheLoop;
        bool anotherTapTakesIt;
        bool interested;
        Passage passage;
    } rows[] = {
        {"EveryInterestedTapDisabled", true, true, false, true, Passage::waiting},
        {"ItsSourceOffTheLoop", false, false, false, true, Passage::waiting},
        {"AnotherTapTookIt", true, true, true, true, Passage::passed},
        {"NoTapIsInterested", true, true, false, false, Passage::passed},
        {"TheTapCanTakeIt", false, true, false, true, Passage::passed},
    };
    for (const auto& row : rows) {
        TableFixture fixture;
        ScriptedTap tap{"tap"};
        ScriptedTap other{"other"};
        // A tap without interest asks for key-up events instead, so the delivered key-down does
        // not concern it.
        const EventTapHandle handle = fixture.add(
            tap, EventTapPlacement::tailAppendEventTap, EventTapOptions::defaultTap, row.onTheLoop,
            row.interested ? eventMaskBit(EventTypeCode::keyDown) : eventMaskBit(EventTypeCode::keyUp));
        fixture.table.setEnabled(handle, !row.disabled);
        if (row.anotherTapTakesIt) {
            fixture.add(other, EventTapPlacement::tailAppendEventTap, EventTapOptions::listenOnly);
        }
        EXPECT_EQ(fixture.deliverKey(), row.passage) << row.name;
    }
}

// The question is what a tap could do, not what it would do now. Listening does not count, key-up
// is not in the tap's mask, and disabling changes nothing because the tap can be enabled again;
// only invalidating it ends its claim.
TEST(EventTapTableTest, OnlyAValidTapThatMaySwallowWantsItsEventsGrabbed) {
    TableFixture fixture;
    ScriptedTap listener{"listener"};
    ScriptedTap swallower{"swallower"};
    fixture.add(listener, EventTapPlacement::tailAppendEventTap, EventTapOptions::listenOnly);
    EXPECT_FALSE(fixture.table.anyTapMaySwallow(EventTypeCode::keyDown));
    const EventTapHandle handle = fixture.add(swallower);
    EXPECT_TRUE(fixture.table.anyTapMaySwallow(EventTypeCode::keyDown));
    EXPECT_FALSE(fixture.table.anyTapMaySwallow(EventTypeCode::keyUp));
    fixture.table.setEnabled(handle, false);
    EXPECT_TRUE(fixture.table.anyTapMaySwallow(EventTypeCode::keyDown)) << "a disabled tap comes back";
    fixture.table.invalidate(handle);
    EXPECT_FALSE(fixture.table.anyTapMaySwallow(EventTypeCode::keyDown));
}

TEST(EventTapTableTest, DisablingEveryEnabledTapTellsEachOfThemOnceOnTheLoopsNextPass) {
    TableFixture fixture;
    ScriptedTap first{"first"};
    ScriptedTap disabled{"disabled"};
    ScriptedTap last{"last"};
    fixture.add(first);
    // Already disabled before the call below, so it must get no notice.
    fixture.table.setEnabled(fixture.add(disabled), false);
    const EventTapHandle lastHandle = fixture.add(last);
    fixture.table.disableEveryEnabledTap(EventTypeCode::tapDisabledByUserInput, *fixture.runLoop);
    // The callbacks have not run yet: the notices are only queued, and running the loop delivers
    // one to each tap that was enabled.
    EXPECT_TRUE(fixture.record.empty()) << "not from inside the caller";
    fixture.runLoop->runUntilIdle();
    EXPECT_EQ(fixture.record, (std::vector<std::string>{"first:notice", "last:notice"}));
    EXPECT_FALSE(fixture.table.isEnabled(lastHandle));
}

} // namespace
} // namespace wendlo
