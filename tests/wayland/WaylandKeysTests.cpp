#include "platform/KeyboardPositions.h"
#include "platform/simulated/SimulatedRunLoop.h"
#include "platform/wayland/WaylandEventTapSystem.h"
#include "platform/wayland/WaylandKeyboardState.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <string>
#include <vector>

namespace wendlo {
namespace {

std::u16string typedText(const Event& event) {
    return std::u16string(event.unicodeString.data(), event.unicodeLength);
}

// The keys of wl_keyboard (evdev codes) at the engine's positions, whatever the layout: a German
// keyboard's Z sits where the engine's Y is, and types "z".
TEST(WaylandKeyboardState, keysTranslateByPositionAndTypeByLayout) {
    const auto us = WaylandKeyboardState::fromLayout("us");
    const auto german = WaylandKeyboardState::fromLayout("de");
    ASSERT_TRUE(us && german) << "xkbcommon has no keymaps (xkb-data)";
    const struct {
        const char* name;
        std::uint32_t key;
        std::int64_t keyCode;
    } rows[] = {
        {"Tab", KEY_TAB, VirtualKeyCode::tab},
        {"the key left of 1", KEY_GRAVE, VirtualKeyCode::grave},
        {"Space", KEY_SPACE, VirtualKeyCode::space},
        {"Escape", KEY_ESC, VirtualKeyCode::escape},
        {"Return", KEY_ENTER, VirtualKeyCode::returnKey},
        {"left", KEY_LEFT, VirtualKeyCode::leftArrow},
        {"right", KEY_RIGHT, VirtualKeyCode::rightArrow},
        {"up", KEY_UP, VirtualKeyCode::upArrow},
        {"down", KEY_DOWN, VirtualKeyCode::downArrow},
        {"left Alt", KEY_LEFTALT, VirtualKeyCode::option},
        {"A", KEY_A, 0},
        {"a key the engine's keyboard lacks", KEY_MUTE, unmappedVirtualKeyCode(KEY_MUTE + 8)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(us->virtualKeyCode(row.key), row.keyCode);
        EXPECT_EQ(german->virtualKeyCode(row.key), row.keyCode);
    }
    Event event;
    german->setTypedText(event, KEY_Y);
    EXPECT_EQ(typedText(event), u"z");
    us->updateModifiers(us->modifierMask("Shift"), 0, 0, 0);
    us->setTypedText(event, KEY_A);
    EXPECT_EQ(typedText(event), u"A");
}

// A virtual keyboard (wtype's, an on-screen one) names its keys after their order, not their place:
// its keys count as the keys that type the same on a US keyboard.
TEST(WaylandKeyboardState, aVirtualKeyboardsKeysCountByWhatTheyType) {
    const auto virtualKeyboard = WaylandKeyboardState::fromKeymapText(
        "xkb_keymap {\n"
        "xkb_keycodes \"(unnamed)\" { minimum = 8; maximum = 12; <K1> = 9; <K2> = 10; <K3> = 11; <K4> = 12; "
        "};\n"
        "xkb_types \"(unnamed)\" { include \"complete\" };\n"
        "xkb_compatibility \"(unnamed)\" { include \"complete\" };\n"
        "xkb_symbols \"(unnamed)\" { key <K1> {[Escape]}; key <K2> {[Tab]}; key <K3> {[grave]}; "
        "key <K4> {[XF86AudioMute]}; };\n"
        "};\n");
    ASSERT_TRUE(virtualKeyboard);
    EXPECT_EQ(virtualKeyboard->virtualKeyCode(1), VirtualKeyCode::escape);
    EXPECT_EQ(virtualKeyboard->virtualKeyCode(2), VirtualKeyCode::tab);
    EXPECT_EQ(virtualKeyboard->virtualKeyCode(3), VirtualKeyCode::grave);
    EXPECT_EQ(virtualKeyboard->virtualKeyCode(4), unmappedVirtualKeyCode(12));
}

TEST(WaylandKeyboardState, modifiersBecomeTheEnginesFlagsAndLocksAddNothing) {
    const auto keyboard = WaylandKeyboardState::fromLayout("us");
    ASSERT_TRUE(keyboard);
    const std::uint32_t alt = keyboard->modifierMask("Mod1");
    const std::uint32_t shift = keyboard->modifierMask("Shift");
    const std::uint32_t control = keyboard->modifierMask("Control");
    const std::uint32_t super = keyboard->modifierMask("Mod4");
    const std::uint32_t capsLock = keyboard->modifierMask("Lock");
    const std::uint32_t numLock = keyboard->modifierMask("Mod2");
    const struct {
        std::uint32_t depressed;
        std::uint32_t locked;
        EventFlags flags;
    } rows[] = {
        {0, 0, 0},
        {alt, 0, EventFlag::alternate},
        {alt | shift, 0, EventFlag::alternate | EventFlag::shift},
        {control, 0, EventFlag::control},
        {super, 0, EventFlag::command},
        {alt, capsLock | numLock, EventFlag::alternate},
        {0, capsLock | numLock, 0},
    };
    for (const auto& row : rows) {
        keyboard->updateModifiers(row.depressed, 0, row.locked, 0);
        EXPECT_EQ(keyboard->modifierFlags(), row.flags) << row.depressed << " locked " << row.locked;
    }
}

// A tap that records what reaches it and swallows every key.
struct RecordedEvent {
    EventType type;
    std::int64_t keyCode;
    EventFlags modifiers;
    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

void PrintTo(const RecordedEvent& event, std::ostream* stream) {
    *stream << "{" << event.type << ", " << event.keyCode << ", " << std::hex << event.modifiers << std::dec
            << "}";
}

class WaylandEventTapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        taps->setInteractionOpen([this] { return interactionOpen; });
        const auto tap =
            taps->createTap(EventTapLocation::sessionEventTap, EventTapPlacement::headInsertEventTap,
                            EventTapOptions::defaultTap,
                            eventMaskBit(EventTypeCode::keyDown) | eventMaskBit(EventTypeCode::keyUp) |
                                eventMaskBit(EventTypeCode::flagsChanged),
                            &WaylandEventTapsTest::record, this);
        ASSERT_TRUE(tap);
        handle = *tap;
        source = taps->createRunLoopSource(*tap, 0);
        runLoop->addSource(source, RunLoopMode::commonModes);
        keyboard = WaylandKeyboardState::fromLayout("us");
        ASSERT_TRUE(keyboard);
        alt = keyboard->modifierMask("Mod1");
        shift = keyboard->modifierMask("Shift");
    }

    static Event* record(EventTapProxy, EventType type, Event* event, void* userInfo) {
        auto* test = static_cast<WaylandEventTapsTest*>(userInfo);
        if (type == EventTypeCode::tapDisabledByUserInput) {
            test->recorded.push_back(
                {type, 0, test->taps->sourceFlagsState(EventSourceState::combinedSessionState)});
            return nullptr;
        }
        test->recorded.push_back({type, event->integerFields[std::size_t(EventField::keyboardEventKeycode)],
                                  event->flags & EventFlag::modifiers});
        return nullptr;
    }

    std::vector<RecordedEvent> take() { return std::exchange(recorded, {}); }

    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<WaylandEventTapSystem> taps = std::make_shared<WaylandEventTapSystem>(runLoop);
    EventTapHandle handle;
    std::shared_ptr<RunLoopSource> source;
    std::unique_ptr<WaylandKeyboardState> keyboard;
    std::uint32_t alt = 0;
    std::uint32_t shift = 0;
    bool interactionOpen = false;
    std::vector<RecordedEvent> recorded;
};

constexpr EventType down = EventTypeCode::keyDown;
constexpr EventType up = EventTypeCode::keyUp;
constexpr EventType flags = EventTypeCode::flagsChanged;
constexpr EventFlags option = EventFlag::alternate;

// A gesture is its modifiers held and its key pressed: the engine opens the switcher as for Alt+Tab.
// The panel's keyboard then steps and, once Alt goes up, commits.
TEST_F(WaylandEventTapsTest, aGestureIsItsModifierHeldAndItsKeyThenThePanelsKeyboardTakesOver) {
    taps->deliverShortcut({option, VirtualKeyCode::tab});
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{flags, 0, option},
                                                  {down, VirtualKeyCode::tab, option},
                                                  {up, VirtualKeyCode::tab, option}}));
    interactionOpen = true;
    taps->keyboardEntered();
    taps->keyboardModifiers(alt, 0, 0, 0); // Alt still held: nothing changed
    EXPECT_EQ(take(), std::vector<RecordedEvent>{});
    taps->keyboardKey(KEY_RIGHT, true);
    taps->keyboardKey(KEY_RIGHT, false);
    taps->keyboardModifiers(alt | shift, 0, 0, 0);
    taps->deliverShortcut({option | EventFlag::shift, VirtualKeyCode::tab}); // the compositor's Alt+Shift+Tab
    taps->keyboardKey(KEY_ESC, true);
    taps->keyboardModifiers(0, 0, 0, 0);
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{down, VirtualKeyCode::rightArrow, option},
                                                  {up, VirtualKeyCode::rightArrow, option},
                                                  {flags, 0, option | EventFlag::shift},
                                                  {down, VirtualKeyCode::tab, option | EventFlag::shift},
                                                  {up, VirtualKeyCode::tab, option | EventFlag::shift},
                                                  {down, VirtualKeyCode::escape, option | EventFlag::shift},
                                                  {flags, 0, 0}}));
    // The Escape's release after the panel went is no key of this program's.
    taps->keyboardLeft();
    taps->keyboardKey(KEY_ESC, false);
    EXPECT_EQ(take(), std::vector<RecordedEvent>{});
}

// Alt already released when the panel gets the keyboard (a quick Alt+Tab): its first modifiers
// event shows it up, and the engine commits; a gesture handed over after that finds the keyboard's
// truth at once.
TEST_F(WaylandEventTapsTest, anAltReleasedBeforeThePanelHadTheKeyboardCommitsAtItsFirstModifiers) {
    taps->deliverShortcut({option, VirtualKeyCode::tab});
    take();
    interactionOpen = true;
    taps->keyboardEntered();
    taps->keyboardModifiers(0, 0, 0, 0);
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{flags, 0, 0}}));

    taps->deliverShortcut({option, VirtualKeyCode::tab}); // late: the panel still has the keyboard
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{flags, 0, option},
                                                  {down, VirtualKeyCode::tab, option},
                                                  {up, VirtualKeyCode::tab, option},
                                                  {flags, 0, 0}}));
}

// A keyboard that goes lets every modifier go; with none at all, a gesture's modifiers count as
// released once a keyboard had its time to be announced.
TEST_F(WaylandEventTapsTest, aSeatWithoutAKeyboardHoldsNoModifier) {
    taps->deliverShortcut({option, VirtualKeyCode::tab});
    take();
    interactionOpen = true;
    taps->setKeyboardPresent(false);
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{flags, 0, 0}}));
    taps->deliverShortcut({option, VirtualKeyCode::grave});
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{flags, 0, option},
                                                  {down, VirtualKeyCode::grave, option},
                                                  {up, VirtualKeyCode::grave, option}}));
    runLoop->advance(WaylandEventTapSystem::keyboardWait + 0.1);
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{flags, 0, 0}}));

    // A keyboard announced after its gesture arrived takes the gesture over as usual.
    taps->deliverShortcut({option, VirtualKeyCode::tab});
    take();
    taps->setKeyboardPresent(true);
    taps->keyboardEntered();
    taps->keyboardModifiers(alt, 0, 0, 0);
    runLoop->advance(WaylandEventTapSystem::keyboardWait + 0.1);
    EXPECT_EQ(take(), std::vector<RecordedEvent>{});
}

// A panel that never gets the keyboard, or loses it, ends the gesture: the taps are told they were
// disabled by user input with every modifier up, which the engine answers by ending what it had open.
TEST_F(WaylandEventTapsTest, aPanelWithoutTheKeyboardEndsTheGestureInsteadOfWaitingForever) {
    taps->deliverShortcut({option, VirtualKeyCode::tab});
    take();
    interactionOpen = true;
    runLoop->advance(WaylandEventTapSystem::keyboardWait - 0.1);
    EXPECT_EQ(take(), std::vector<RecordedEvent>{});
    runLoop->advance(0.2);
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{EventTypeCode::tapDisabledByUserInput, 0, 0}}));

    // Re-enabled (as the engine does), a second gesture whose panel gets the keyboard and then loses it.
    taps->enableTap(handle, true);
    taps->deliverShortcut({option, VirtualKeyCode::tab});
    taps->keyboardEntered();
    take();
    runLoop->advance(WaylandEventTapSystem::keyboardWait * 2);
    EXPECT_EQ(take(), std::vector<RecordedEvent>{}); // it came in time
    taps->keyboardLeft();
    runLoop->runUntilIdle();
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{EventTypeCode::tapDisabledByUserInput, 0, 0}}));

    // With nothing open, losing the keyboard is only the panel going.
    taps->enableTap(handle, true);
    interactionOpen = false;
    taps->keyboardEntered();
    taps->keyboardLeft();
    runLoop->runUntilIdle();
    EXPECT_EQ(take(), std::vector<RecordedEvent>{});
}

// The keymap comes from the compositor as text; one xkbcommon cannot read keeps the keys working.
TEST_F(WaylandEventTapsTest, theCompositorsKeymapIsReadAndABrokenOneKeepsTheKeysWorking) {
    taps->keyboardKeymap("xkb_keymap { this is not a keymap };");
    ASSERT_NE(taps->keyboardState(), nullptr);
    interactionOpen = true;
    taps->keyboardEntered();
    taps->keyboardKey(KEY_TAB, true);
    EXPECT_EQ(take(), (std::vector<RecordedEvent>{{down, VirtualKeyCode::tab, 0}}));
}

} // namespace
} // namespace wendlo
