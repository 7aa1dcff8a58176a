/*
 * Checks the simulated keyboard stack from key names to delivered events. The layout tests call
 * KeyboardLayout alone, turning names into codes and codes plus flags into text. The others share
 * a fixture in which SimulatedKeyboard posts keys into SimulatedEventSystem, live taps see them in
 * stream order, and what no tap swallows ends up in receivedEvents. A tap takes part once its run
 * loop source has been added, and a notice of its being disabled comes when the loop next runs.
 */
#include "platform/simulated/KeyboardLayout.h"
#include "platform/simulated/SimulatedEventSystem.h"
#include "platform/simulated/SimulatedKeyboard.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wendlo::testing {
namespace {

TEST(KeyboardLayout, LooksUpKeysByTheirNames) {
    // Key a has code 0, so the result must tell an unknown name apart from zero. The "code:7" form
    // names a key by its number.
    const std::vector<std::pair<std::string, std::int64_t>> names = {
        {"option", 58}, {"control", 59}, {"shift", 56},  {"command", 55},  {"tab", 48},   {"space", 49},
        {"return", 36}, {"enter", 76},   {"escape", 53}, {"delete", 51},   {"left", 123}, {"right", 124},
        {"up", 126},    {"down", 125},   {"grave", 50},  {"a", 0},         {"z", 6},      {"q", 12},
        {"0", 29},      {"9", 25},       {"code:7", 7},  {"code:127", 127}};
    for (const auto& [name, keyCode] : names) {
        EXPECT_EQ(KeyboardLayout::keyCode(name), keyCode) << name;
    }
    // Refused are names in another case, numbers outside 0 to 127 and numbers with trailing
    // characters: "code:4x" does not fall back to 4.
    for (const char* unknown : {"", "Tab", "f13", "code:", "code:128", "code:-1", "code:4x"}) {
        EXPECT_FALSE(KeyboardLayout::keyCode(unknown)) << unknown;
    }
}

TEST(KeyboardLayout, ProducesTheTextOfEachLayer) {
    struct Case {
        const char* key;
        EventFlags flags;
        std::u16string text;
        // A dead key has text of its own, the accent, so text alone cannot identify it: grave
        // gives the same character with and without option but is dead only with it.
        bool dead;
    };
    // Control turns c into character 3, the letter's place in the alphabet. Command takes
    // precedence over option: with both held, e gives its plain text and is no longer a dead key.
    const Case cases[] = {
        {"a", 0, u"a", false},
        {"a", EventFlag::shift, u"A", false},
        {"a", EventFlag::alternate, u"å", false},
        {"1", EventFlag::shift, u"!", false},
        {"c", EventFlag::control, u"\x03", false},
        {"c", EventFlag::command, u"c", false},
        {"e", EventFlag::alternate, u"\u00B4", true},
        {"i", EventFlag::alternate, u"\u02C6", true},
        {"u", EventFlag::alternate, u"\u00A8", true},
        {"n", EventFlag::alternate, u"\u02DC", true},
        {"grave", EventFlag::alternate, u"`", true},
        {"grave", 0, u"`", false},
        {"e", EventFlag::alternate | EventFlag::command, u"e", false},
        {"return", 0, u"\r", false},
        {"option", EventFlag::alternate, u"", false},
    };
    for (const Case& entry : cases) {
        // The lookup result is dereferenced, so a row may only use a name that keyCode knows.
        const std::int64_t keyCode = *KeyboardLayout::keyCode(entry.key);
        EXPECT_EQ(KeyboardLayout::text(keyCode, entry.flags), entry.text) << entry.key;
        EXPECT_EQ(KeyboardLayout::isDeadKey(keyCode, entry.flags), entry.dead) << entry.key;
    }
}

// A tap that records what it saw and swallows the keys it is told to.
struct RecordingTap {
    std::vector<EventType> types;
    std::vector<std::int64_t> keyCodes;
    // Matches no key by default, as -1 is outside the codes the layout accepts. Zero would not do,
    // being the code of a.
    std::int64_t swallowedKeyCode = -1;
    // While set, each callback moves this loop's clock past the time budget, which makes the tap
    // look stalled.
    SimulatedRunLoop* stallOn = nullptr;
    // Must be set before the first event arrives, because the callback reads the key code through
    // it; addTap does this.
    SimulatedEventSystem* system = nullptr;

    // userInfo is the recorder handed to createTap, so the recorder must stay alive and in place
    // while its tap can be called.
    static Event* callback(EventTapProxy, EventType type, Event* event, void* userInfo) {
        auto* tap = static_cast<RecordingTap*>(userInfo);
        tap->types.push_back(type);
        const std::int64_t keyCode = tap->system->integerValueField(*event, EventField::keyboardEventKeycode);
        tap->keyCodes.push_back(keyCode);
        if (tap->stallOn) {
            // The clock moves but no timers or queued work run, as on a thread blocked inside the
            // callback.
            tap->stallOn->advanceClockWithoutRunning(SimulatedEventSystem::callbackTimeBudget + 0.25);
        }
        // Returning null swallows the event; flagsChanged events are passed on even when their key
        // code matches.
        return keyCode == tap->swallowedKeyCode && type != EventTypeCode::flagsChanged ? nullptr : event;
    }
};

class SimulatedEventSystemTest : public ::testing::Test {
protected:
    // Gives the system a front application to receive the keys; its process identifier, 300, shows
    // up in the received events.
    SimulatedEventSystemTest() {
        SimulatedApplication front;
        front.processIdentifier = 300;
        session.desktop->launchApplication(front);
    }

    // Fills in recorder.system before the tap exists, then attaches the tap's source in the common
    // modes, since a tap with no source on the loop sees nothing. The source is kept in sources so
    // that a test can take it off again.
    EventTapHandle addTap(RecordingTap& recorder,
                          EventTapPlacement placement = EventTapPlacement::headInsertEventTap) {
        recorder.system = events.get();
        const auto tap =
            events->createTap(EventTapLocation::hidEventTap, placement, EventTapOptions::defaultTap, 0x1C00,
                              &RecordingTap::callback, &recorder);
        EXPECT_TRUE(tap);
        auto source = events->createRunLoopSource(*tap, 0);
        session.runLoop->addSource(source, RunLoopMode::commonModes);
        sources.push_back(source);
        return *tap;
    }

    // Declaration order matters: events is built from the session's desktop, and keyboard from
    // events and the session's run loop.
    SimulatedSession session;
    std::shared_ptr<SimulatedEventSystem> events = std::make_shared<SimulatedEventSystem>(session.desktop);
    SimulatedKeyboard keyboard{events, session.runLoop};
    std::vector<std::shared_ptr<RunLoopSource>> sources;
};

TEST_F(SimulatedEventSystemTest, TapsAreRefusedWithoutAccessibilityTrust) {
    // addTap expects success, so the tests that use it count on the session starting out trusted.
    session.desktop->setAccessibilityTrusted(false);
    RecordingTap recorder;
    EXPECT_FALSE(events->createTap(EventTapLocation::hidEventTap, EventTapPlacement::headInsertEventTap,
                                   EventTapOptions::defaultTap, 0x1C00, &RecordingTap::callback, &recorder));
}

TEST_F(SimulatedEventSystemTest, ModifiersPostFlagsChangedWithTheirMasksAndKeysCarryTheirText) {
    keyboard.press("option");
    keyboard.press("shift");
    keyboard.type("a");
    keyboard.release("shift");
    keyboard.type("left");
    keyboard.release("option");
    const auto& received = events->receivedEvents();
    // Index 0 is option down, 1 shift down, 2 and 3 a down and up, 4 shift up, 5 and 6 left down
    // and up, 7 option up.
    ASSERT_EQ(received.size(), 8u);
    EXPECT_EQ(received[0].type, EventTypeCode::flagsChanged);
    EXPECT_EQ(received[0].keyCode, 58);
    EXPECT_EQ(received[1].flags & EventFlag::modifiers, EventFlag::alternate | EventFlag::shift);
    EXPECT_EQ(received[2].type, EventTypeCode::keyDown);
    // Shift does not alter the text while option is held: å is also what option alone gives in the
    // layout test.
    EXPECT_EQ(received[2].text, "å");
    EXPECT_EQ(received[3].type, EventTypeCode::keyUp);
    // Arrow keys carry these two flags in addition to the held modifiers, so the check masks the
    // rest away.
    EXPECT_EQ(received[5].flags & (EventFlag::numericPad | EventFlag::secondaryFunction),
              EventFlag::numericPad | EventFlag::secondaryFunction);
    // A flagsChanged event carries the state after the change, so the release of the last modifier
    // shows none.
    EXPECT_EQ(received[7].flags & EventFlag::modifiers, 0u);
    EXPECT_EQ(received[7].processIdentifier, 300);
    EXPECT_EQ(events->sourceFlagsState(EventSourceState::combinedSessionState), 0u);
}

TEST_F(SimulatedEventSystemTest, HeldKeysRepeatAtTheSystemRate) {
    // 0.7 s lies between the third repeat at 0.666 and a fourth that would come at 0.75.
    keyboard.hold("x", 0.7);
    std::vector<bool> repeats;
    for (const ApplicationKeyEvent& event : events->receivedEvents()) {
        repeats.push_back(event.isAutorepeat);
    }
    // Down, repeats at 0.5 and 0.583 and 0.666 s, up.
    EXPECT_EQ(repeats, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(events->receivedEvents().back().type, EventTypeCode::keyUp);
}

TEST_F(SimulatedEventSystemTest, EventsPassTheTapsInStreamOrderUntilOneSwallows) {
    RecordingTap tail, head;
    // The tail tap is made first, so by order of creation alone it would see a before head does.
    // Head swallows both the down and the up of a (code 0), which leaves tail and the application
    // the two events of b (code 11).
    addTap(tail, EventTapPlacement::tailAppendEventTap);
    addTap(head);
    head.swallowedKeyCode = 0;
    keyboard.type("a");
    keyboard.type("b");
    EXPECT_EQ(head.keyCodes, (std::vector<std::int64_t>{0, 0, 11, 11}));
    EXPECT_EQ(tail.keyCodes, (std::vector<std::int64_t>{11, 11}));
    ASSERT_EQ(events->receivedEvents().size(), 2u);
    EXPECT_EQ(events->receivedEvents()[0].text, "b");
}

TEST_F(SimulatedEventSystemTest, TapsWithoutASourceOnTheRunLoopOrDisabledOrInvalidSeeNothing) {
    RecordingTap recorder;
    const EventTapHandle tap = addTap(recorder);
    session.runLoop->removeSource(sources[0], RunLoopMode::commonModes);
    keyboard.type("a");
    session.runLoop->addSource(sources[0], RunLoopMode::commonModes);
    events->enableTap(tap, false);
    keyboard.type("a");
    events->enableTap(tap, true);
    events->invalidateTap(tap);
    // Enabling does not revive an invalidated tap.
    events->enableTap(tap, true);
    keyboard.type("a");
    EXPECT_TRUE(recorder.types.empty());
    EXPECT_FALSE(events->isTapEnabled(tap));
    // Each of the three typed keys gives a down and an up that reach the application: 3 * 2 = 6.
    EXPECT_EQ(events->receivedEvents().size(), 6u);
}

TEST_F(SimulatedEventSystemTest, ADisabledTapHearsOfItOnTheNextPassOfTheRunLoop) {
    RecordingTap recorder;
    const EventTapHandle tap = addTap(recorder);
    events->disableTap(tap, EventTypeCode::tapDisabledByUserInput);
    keyboard.type("a");
    // The notice is only queued so far. Typing neither reaches the disabled tap as a key nor
    // delivers the notice; that takes a pass of the loop.
    EXPECT_TRUE(recorder.types.empty());
    session.runLoop->runUntilIdle();
    // The notice gets through to the callback although the tap is disabled, and receiving it does
    // not enable the tap again.
    EXPECT_EQ(recorder.types, (std::vector<EventType>{EventTypeCode::tapDisabledByUserInput}));
    EXPECT_FALSE(events->isTapEnabled(tap));
}

TEST_F(SimulatedEventSystemTest, ACallbackOverrunningItsBudgetIsDisabledAndItsEventGoesOn) {
    RecordingTap recorder;
    // Makes the callback answer null for a. The overrun robs that answer of its effect, and the
    // key still reaches the application.
    recorder.swallowedKeyCode = 0;
    recorder.stallOn = session.runLoop.get();
    const EventTapHandle tap = addTap(recorder);
    keyboard.press("a");
    EXPECT_EQ(events->receivedEvents().size(), 1u);
    EXPECT_FALSE(events->isTapEnabled(tap));
    // Stalling stops before the notice is delivered, so that this second callback does not move
    // the clock again.
    recorder.stallOn = nullptr;
    session.runLoop->runUntilIdle();
    EXPECT_EQ(recorder.types,
              (std::vector<EventType>{EventTypeCode::keyDown, EventTypeCode::tapDisabledByTimeout}));
}

TEST_F(SimulatedEventSystemTest, TheUnicodeStringIsCutToTheAskedLength) {
    Event event;
    const std::u16string text = u"abcdef";
    std::copy(text.begin(), text.end(), event.unicodeString.begin());
    event.unicodeLength = text.size();
    char16_t buffer[4] = {};
    // Six units are stored but four are asked for, so four are written and 4 is returned. The
    // buffer has no room for a terminator, hence the explicit count when the string is built.
    EXPECT_EQ(events->keyboardUnicodeString(event, 4, buffer), 4u);
    EXPECT_EQ(std::u16string(buffer, 4), u"abcd");
    EXPECT_EQ(events->integerValueField(event, EventField::keyboardEventKeycode), 0);
}

} // namespace
} // namespace wendlo::testing
