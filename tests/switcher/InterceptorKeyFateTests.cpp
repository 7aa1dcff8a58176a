/*
 * Replays short scripted key stories against the fixture and checks that the focused application
 * gets either a whole press or nothing of it. Each row names a hold modifier and a list of
 * actions; the test sets the modifier, installs the tap, performs the actions one by one and then
 * compares the watched key's events and whether a session opened. The actions are plain words that
 * `perform` turns into keyboard input, system notifications or changes to the tap and the
 * preferences.
 */
#include "platform/simulated/KeyboardLayout.h"
#include "switcher/InterceptorFixture.h"

#include <cctype>
#include <sstream>

namespace wendlo::testing {
namespace {

// One short story per fault the randomized stream once found: what the user does, the key whose
// events the focused application received, and whether a session opened.
struct KeyFateCase {
    const char* name;
    SwitcherHoldModifier holdModifier;
    std::vector<std::string> actions;
    std::string watchedKey;
    std::vector<std::string> expectedReceived;
    bool sessionOpens;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyFateCase. Without it a failure would show the row as raw bytes.
void PrintTo(const KeyFateCase& row, std::ostream* out) {
    *out << row.name;
}

class InterceptorKeyFateTest : public InterceptorFixture, public ::testing::WithParamInterface<KeyFateCase> {
protected:
    // "press K", "release K", "type K", "repeat K", "lock-screen", "sleep", "revoke", "grant",
    // "disable-tap" (the tap hears of it at the next "run-loop"), "hold-modifier option|control".
    void perform(const std::string& action) {
        std::istringstream words(action);
        std::string verb;
        std::string argument;
        words >> verb >> argument;
        if (verb == "press") {
            keyboard.press(argument);
        } else if (verb == "release") {
            keyboard.release(argument);
        } else if (verb == "type") {
            keyboard.type(argument);
        } else if (verb == "repeat") {
            keyboard.repeat(argument);
        } else if (verb == "lock-screen") {
            session.distributedCenter->post(Notification{std::string(screenIsLockedNotification), {}});
        } else if (verb == "sleep") {
            session.workspace->postSystemNotification(WorkspaceNotification::willSleep);
        } else if (verb == "revoke") {
            // Takes the tap away but keeps the interceptor, so what it remembers of swallowed keys
            // can outlast the gap until "grant" installs a tap again.
            interceptor->removeEventTap();
        } else if (verb == "grant") {
            install();
        } else if (verb == "disable-tap") {
            // Needs an installed tap, since the result of eventTap() is dereferenced; a story must
            // not place this between "revoke" and "grant".
            events->disableTap(*interceptor->eventTap(), EventTypeCode::tapDisabledByUserInput);
        } else if (verb == "run-loop") {
            session.runLoop->runUntilIdle();
        } else if (verb == "hold-modifier") {
            setPreferences([&](SwitcherPreferences& value) {
                value.shortcutConfiguration.holdModifier =
                    argument == "control" ? SwitcherHoldModifier::control : SwitcherHoldModifier::option;
            });
        } else {
            FAIL() << "unknown action " << action;
        }
    }
};

using Hold = SwitcherHoldModifier;
// In the first row Left goes down before Option+Tab opens the session, so the application has seen
// its key-down. The session swallows the repeat, yet the key-up must get through, which gives
// down, up. In the third row Tab itself opens the session and is swallowed, so after the lock its
// repeat and key-up must stay hidden too, which gives an empty list.
const std::vector<KeyFateCase> keyFateCases = {
    {"a key held into a session keeps its key-up",
     Hold::option,
     {"press left", "press option", "type tab", "repeat left", "release left", "release option"},
     "left",
     {"down", "up"},
     true},
    {"a key held into the launcher keeps its key-up",
     Hold::option,
     {"press a", "press option", "type space", "repeat a", "release a", "release option"},
     "a",
     {"down", "up"},
     false},
    {"a swallowed key stays swallowed across a screen lock",
     Hold::option,
     {"press option", "press tab", "lock-screen", "repeat tab", "release tab"},
     "tab",
     {},
     true},
    {"a swallowed key stays swallowed across sleep",
     Hold::option,
     {"press option", "press tab", "sleep", "release tab"},
     "tab",
     {},
     true},
    {"a swallowed key stays swallowed across revocation and a new grant",
     Hold::option,
     {"press option", "press tab", "revoke", "grant", "release tab"},
     "tab",
     {},
     true},
    {"a swallowed key stays swallowed across a disabled tap",
     Hold::option,
     {"press option", "press tab", "disable-tap", "run-loop", "repeat tab", "release tab"},
     "tab",
     {},
     true},
    {"a screen lock does not forget the held hold modifier",
     Hold::option,
     {"press option", "lock-screen", "type tab"},
     "tab",
     {},
     true},
    {"a hold modifier pressed while the tap was disabled is found down",
     Hold::option,
     {"disable-tap", "press option", "run-loop", "type tab"},
     "tab",
     {},
     true},
    {"a hold modifier held across revocation and a new grant is found down",
     Hold::option,
     {"press option", "revoke", "grant", "type tab"},
     "tab",
     {},
     true},
    {"a hold modifier already held when it becomes the hold modifier counts",
     Hold::option,
     {"press control", "hold-modifier control", "type tab"},
     "tab",
     {},
     true},
    {"with Control as hold modifier, Return during a session is swallowed",
     Hold::control,
     {"press control", "type tab", "type return", "release control"},
     "return",
     {},
     true},
    {"with Control as hold modifier, a letter during a session is swallowed",
     Hold::control,
     {"press control", "type tab", "type a", "release control"},
     "a",
     {},
     true},
    {"Command still passes during a session held with Control",
     Hold::control,
     {"press control", "type tab", "press command", "type a", "release command", "release control"},
     "a",
     {"down", "up"},
     true},
};

TEST_P(InterceptorKeyFateTest, EachKeyReachesTheApplicationWholeOrNotAtAll) {
    const KeyFateCase& row = GetParam();
    // Set before the tap exists, so the whole story runs under the row's modifier unless a
    // "hold-modifier" action changes it.
    setPreferences(
        [&](SwitcherPreferences& value) { value.shortcutConfiguration.holdModifier = row.holdModifier; });
    install();
    for (const std::string& action : row.actions) {
        perform(action);
    }
    EXPECT_EQ(receivedKeys(*KeyboardLayout::keyCode(row.watchedKey)), row.expectedReceived);
    // Looks at the first overlay call, so a session that has since closed still counts as opened.
    // The launcher row expects false because Space opens the launcher and no session.
    const bool opened = !overlay->calls.empty() && overlay->calls.front().starts_with("presentSwitcher");
    EXPECT_EQ(opened, row.sessionOpens);
}

// GoogleTest accepts letters, digits and underscores in a parameter name and requires the names to
// differ. "a key held into a session keeps its key-up" becomes AKeyHeldIntoASessionKeepsItsKeyUp;
// two rows that differ just in punctuation would collide.
std::string caseName(const ::testing::TestParamInfo<KeyFateCase>& info) {
    std::string name;
    bool upper = true;
    for (const char character : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(character))) {
            name +=
                upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(character))) : character;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Reproducers, InterceptorKeyFateTest, ::testing::ValuesIn(keyFateCases), caseName);

} // namespace
} // namespace wendlo::testing
