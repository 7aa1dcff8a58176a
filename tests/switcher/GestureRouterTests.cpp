/*
 * Feeds key-downs straight to the gesture router, with no tap or keyboard between, and checks
 * which ones it swallows and what they set off. One table covers the decisions: each row is
 * brought into its situation by enter, given a single key-down, and compared by return value and
 * by the calls recorded on the overlay and the launcher. A second test covers what the router
 * concludes from the modifier flags reported after the tap has been off.
 */
#include "switcher/GestureRouter.h"
#include "switcher/InterceptorFixture.h"

#include <numeric>

namespace wendlo::testing {
namespace {

// The situation a key-down arrives in, made through the router's own inputs.
enum class Situation {
    idle,
    armed,          // the hold modifier down
    session,        // the hold modifier down and the trigger pressed
    launcher,       // the launcher open
    resetWhileHeld, // the hold modifier down, then a reset: its state is unknown
};

// The braces for keyDown hold the key code, the modifier flags, whether it is an auto-repeat, and
// whether the key's earlier key-down was swallowed; values left out keep their defaults.
struct SwallowRow {
    const char* name;
    SwitcherHoldModifier holdModifier;
    Situation situation;
    GestureRouter::KeyDown keyDown;
    bool expectedSwallowed;
    // The overlay's and the launcher's calls the key-down caused, in that order.
    std::vector<std::string> expectedEffects;
};

constexpr EventFlags option = EventFlag::alternate;
constexpr EventFlags control = EventFlag::control;
constexpr EventFlags command = EventFlag::command;
// Zero is a real key code here, not a sign for "no key".
constexpr std::int64_t letterA = 0;
constexpr std::int64_t letterC = 8;

class GestureRouterTest : public InterceptorFixture {
protected:
    void enter(Situation situation, EventFlags holdFlag) {
        switch (situation) {
        case Situation::idle:
            return;
        case Situation::armed:
            router.modifiersChanged(holdFlag);
            return;
        case Situation::session:
            router.modifiersChanged(holdFlag);
            // The result is of no interest; the call is made for its side effect of opening the
            // session.
            router.keyDownIsSwallowed({VirtualKeyCode::tab, holdFlag},
                                      keyEvent(VirtualKeyCode::tab, holdFlag));
            return;
        case Situation::launcher:
            launcher->beginLauncherSession();
            return;
        // The reset comes while the modifier is physically down and no new modifier change
        // follows, so the router has only the next key-down's flags to learn from.
        case Situation::resetWhileHeld:
            router.modifiersChanged(holdFlag);
            router.resetInteraction("for the test");
            return;
        }
    }

    // Only the letter A carries text, because it is the one key in the table that is expected to
    // append something to the launcher.
    static Event keyEvent(std::int64_t keyCode, EventFlags flags) {
        Event event;
        event.type = EventTypeCode::keyDown;
        event.flags = flags;
        event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
        if (keyCode == letterA) {
            event.unicodeString[0] = u'a';
            event.unicodeLength = 1;
        }
        return event;
    }

    GestureRouter router{sessionDriver, launcher, preferences, events};
};

using Hold = SwitcherHoldModifier;
using State = SwitcherInteractionStateMachine::State;

TEST_F(GestureRouterTest, SwallowsExactlyTheKeyDownsOfAGesture) {
    // Some rows only make sense in pairs. With the launcher open, Command normally lets a key
    // pass, yet a repeat whose first key-down was swallowed stays swallowed, so the application
    // never sees half a key press. Likewise a repeat while idle follows the fate of its first
    // key-down: swallowed when that was swallowed, passed when it was delivered. In
    // "presentSwitcher 3 @1" the switcher opens with three windows and the selection at index 1,
    // which is why the repeated Tab then gives "updateSelection 2".
    const std::vector<SwallowRow> rows = {
        {"a letter while idle passes", Hold::option, Situation::idle, {letterA}, false, {}},
        {"Tab without the hold modifier passes",
         Hold::option,
         Situation::idle,
         {VirtualKeyCode::tab},
         false,
         {}},
        {"the hold modifier and Tab open the switcher",
         Hold::option,
         Situation::armed,
         {VirtualKeyCode::tab, option},
         true,
         {"presentSwitcher 3 @1"}},
        {"an arrow while armed passes",
         Hold::option,
         Situation::armed,
         {VirtualKeyCode::leftArrow, option},
         false,
         {}},
        {"Escape while armed passes",
         Hold::option,
         Situation::armed,
         {VirtualKeyCode::escape, option},
         false,
         {}},
        {"Option-Space opens the launcher",
         Hold::option,
         Situation::idle,
         {VirtualKeyCode::space, option},
         true,
         {"begin"}},
        {"an auto-repeat of Option-Space opens nothing",
         Hold::option,
         Situation::idle,
         {VirtualKeyCode::space, option, true},
         true,
         {}},
        {"Option-Space opens the launcher under Control as hold modifier too",
         Hold::control,
         Situation::idle,
         {VirtualKeyCode::space, option},
         true,
         {"begin"}},
        {"Option-Space during a session does nothing",
         Hold::option,
         Situation::session,
         {VirtualKeyCode::space, option},
         true,
         {}},
        {"a letter during a session is swallowed",
         Hold::option,
         Situation::session,
         {letterA, option},
         true,
         {}},
        {"Command passes during a session",
         Hold::option,
         Situation::session,
         {letterA, option | command},
         false,
         {}},
        {"a repeated Tab steps",
         Hold::option,
         Situation::session,
         {VirtualKeyCode::tab, option, true},
         true,
         {"updateSelection 2"}},
        {"Escape cancels the session",
         Hold::option,
         Situation::session,
         {VirtualKeyCode::escape, option},
         true,
         {"dismiss"}},
        {"Return during a session held with Control is swallowed",
         Hold::control,
         Situation::session,
         {VirtualKeyCode::returnKey, control},
         true,
         {}},
        {"Command passes during a session held with Control",
         Hold::control,
         Situation::session,
         {letterA, control | command},
         false,
         {}},
        {"a letter types into the launcher",
         Hold::option,
         Situation::launcher,
         {letterA},
         true,
         {"append a"}},
        {"Command-C passes the launcher by",
         Hold::option,
         Situation::launcher,
         {letterC, command},
         false,
         {}},
        {"Command-Space closes the launcher and passes",
         Hold::option,
         Situation::launcher,
         {VirtualKeyCode::space, command},
         false,
         {"end"}},
        {"a repeat of a key swallowed by the launcher stays swallowed with Command",
         Hold::option,
         Situation::launcher,
         {letterA, command, true, true},
         true,
         {}},
        {"a repeat of a swallowed key-down stays swallowed after the gesture",
         Hold::option,
         Situation::idle,
         {VirtualKeyCode::tab, 0, true, true},
         true,
         {}},
        {"a repeat of a delivered key-down passes",
         Hold::option,
         Situation::idle,
         {letterA, 0, true, false},
         false,
         {}},
        {"after a reset the hold modifier is taken from the key-down's own flags",
         Hold::option,
         Situation::resetWhileHeld,
         {VirtualKeyCode::tab, option},
         true,
         {"presentSwitcher 3 @1"}},
    };
    for (const SwallowRow& row : rows) {
        SCOPED_TRACE(row.name);
        // One router serves all rows, so whatever interaction the previous row left has to end
        // before the next situation is set up.
        router.endInteraction();
        setPreferences(
            [&](SwitcherPreferences& value) { value.shortcutConfiguration.holdModifier = row.holdModifier; });
        enter(row.situation, eventFlagMask(row.holdModifier));
        // Entering a situation makes calls of its own, such as presenting the switcher or
        // beginning the launcher session. They are cleared here so that only the effects of the
        // row's key-down are compared.
        overlay->calls.clear();
        launcher->calls.clear();

        EXPECT_EQ(router.keyDownIsSwallowed(row.keyDown, keyEvent(row.keyDown.keyCode, row.keyDown.flags)),
                  row.expectedSwallowed);
        // The two lists are joined overlay first, so the result does not tell the order of calls
        // between the overlay and the launcher.
        std::vector<std::string> effects = overlay->calls;
        effects.insert(effects.end(), launcher->calls.begin(), launcher->calls.end());
        EXPECT_EQ(effects, row.expectedEffects);
    }
}

TEST_F(GestureRouterTest, TheHoldModifierReleasedWhileTheTapWasOffEndsTheSessionWithoutCommitting) {
    router.modifiersChanged(option);
    router.keyDownIsSwallowed({VirtualKeyCode::tab, option}, keyEvent(VirtualKeyCode::tab, option));
    // The argument is the modifier state as it is now that the tap is back. Option is still in it,
    // so the session goes on.
    router.tapWasDisabled(option);
    EXPECT_EQ(router.interactionState(), State::sessionActive) << "still held";

    // Zero means no modifier is down. The release itself was never seen, so the session is
    // dismissed and the commit count must stay at zero, unlike after an ordinary release.
    router.tapWasDisabled(0);
    EXPECT_EQ(router.interactionState(), State::idle);
    EXPECT_EQ(overlay->calls.back(), "dismiss");
    EXPECT_EQ(sessionDriver->commitCount, 0);
    EXPECT_TRUE(
        session.log->contains(LogCategory::shortcutInterception, LogLevel::info,
                              "interaction state reset (hold modifier released while tap was disabled)"));

    // The opposite case: from idle, a hold modifier found down arms the router without any
    // modifiersChanged call.
    router.tapWasDisabled(option);
    EXPECT_EQ(router.interactionState(), State::armed) << "pressed while the tap was off";
}

} // namespace
} // namespace wendlo::testing
