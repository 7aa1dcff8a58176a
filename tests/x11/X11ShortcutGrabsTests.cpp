/*
 * Checks how keyboard shortcuts become X key grabs and what follows when the server refuses some.
 * planShortcutGrabs is tested alone, as a function from shortcuts and modifier masks to a list of
 * grabs. X11ShortcutGrabs then runs against a fake server that refuses chosen keys and records
 * each request, and the tests compare its denied shortcuts, log texts and change notices.
 * Shortcuts must be set before renew, because the plan is built from the list the grabs object
 * holds. The last test repeats the story on a real desktop whose window manager owns the keys.
 */
#include "X11EventTapFixture.h"
#include "platform/x11/X11ShortcutGrabs.h"
#include "support/SimulatedSession.h"

#include <gtest/gtest.h>
#include <map>

namespace wendlo::testing {
namespace {

using WindowManagerKeys = X11TestDesktop::WindowManagerKeys;

constexpr std::uint8_t badAccess = 10; // another client holds the grab
constexpr std::uint8_t badValue = 2;
// Alt on Mod1, Super on Mod4, NumLock on Mod2, no ScrollLock: every grab once per CapsLock and NumLock.
constexpr X11ModifierMasks masks{0x08, 0x40, 0x10, 0};
// The fake keyboard below hands out these two codes and the expected grabs use the same ones.
constexpr xcb_keycode_t tabKey = 23;
constexpr xcb_keycode_t spaceKey = 65;

const KeyboardShortcut altTab{EventFlag::alternate, VirtualKeyCode::tab};
const KeyboardShortcut altShiftTab{EventFlag::alternate | EventFlag::shift, VirtualKeyCode::tab};
const KeyboardShortcut altSpace{EventFlag::alternate, VirtualKeyCode::space};
const KeyboardShortcut controlTab{EventFlag::control, VirtualKeyCode::tab};
const KeyboardShortcut superTab{EventFlag::command, VirtualKeyCode::tab};

// Stands in for the keyboard's key lookup. It knows Tab and Space alone, so a shortcut on grave
// has no key code and ends up among the ungrabbable.
std::optional<xcb_keycode_t> keyCodeOnThisKeyboard(std::int64_t keyCode) {
    if (keyCode == VirtualKeyCode::tab) {
        return tabKey;
    }
    if (keyCode == VirtualKeyCode::space) {
        return spaceKey;
    }
    return std::nullopt;
}

// The server's answers, one X error code per grab (granted unless told), and what it was asked.
struct FakeKeyGrabRequests final : X11KeyGrabRequests {
    // Keyed by the exact modifiers as well as the key, so a test can refuse a single lock state of
    // a shortcut and grant the others.
    std::map<std::pair<xcb_keycode_t, std::uint16_t>, std::uint8_t> refusals;
    // Records refused requests as well as granted ones and is not cleared between renewals, so its
    // size is a running total.
    std::vector<X11KeyGrab> grabbed;
    std::vector<X11KeyGrab> ungrabbed;

    // Answers stand in the order of the keys, one for each, with 0 for granted.
    std::vector<std::uint8_t> grab(const std::vector<X11KeyGrab>& keys) override {
        std::vector<std::uint8_t> errors;
        for (const X11KeyGrab& key : keys) {
            const auto refusal = refusals.find({key.keyCode, key.modifiers});
            errors.push_back(refusal == refusals.end() ? 0 : refusal->second);
            grabbed.push_back(key);
        }
        return errors;
    }
    void ungrab(const X11KeyGrab& key) override { ungrabbed.push_back(key); }
};

struct GrabsFixture {
    explicit GrabsFixture(std::string windowManager = "Openbox") {
        auto owned = std::make_unique<FakeKeyGrabRequests>();
        // Ownership moves into the grabs object on the next statement. This plain pointer stays
        // usable for as long as that object lives.
        server = owned.get();
        grabs =
            std::make_unique<X11ShortcutGrabs>(std::move(owned), [windowManager] { return windowManager; });
        // The callback holds the fixture's address, so the fixture must stay where it was built.
        grabs->setDeniedShortcutsChanged([this] { ++notices; });
    }
    void renew(const X11ModifierMasks& on = masks) {
        // Plans name shortcuts by index, so the plan has to be made from the very list the grabs
        // object holds.
        grabs->renew(planShortcutGrabs(grabs->shortcuts(), on, keyCodeOnThisKeyboard));
    }
    std::vector<std::string> errors() const { return session.log->texts(LogCategory::shortcutInterception); }

    // Declared before grabs, so it is built first and destroyed last.
    SimulatedSession session;
    FakeKeyGrabRequests* server = nullptr;
    std::unique_ptr<X11ShortcutGrabs> grabs;
    int notices = 0;
};

// The Control advice belongs to shortcuts that would move to another key combination with it. The
// tests expect it for Alt+Tab but not for Alt+Space or for Control+Tab itself.
std::string heldBy(const std::string& shortcut, const std::string& manager, bool controlAdvice) {
    return "shortcut " + shortcut + " is held by another client, likely the window manager (" + manager +
           "); free it there" +
           (controlAdvice ? " or choose Control as the hold modifier (which takes Control+Tab from browsers "
                            "and terminals)"
                          : "");
}

TEST(X11ShortcutGrabPlanTest, EachShortcutIsGrabbedOncePerLockStateAndTheUngrabbableAreNamed) {
    // X compares modifiers exactly, so each lock state needs a grab of its own. Alt is 0x08,
    // CapsLock 0x02 and NumLock 0x10, which gives 0x08, 0x0A, 0x18 and 0x1A. ScrollLock on 0x80
    // doubles that to eight, and without NumLock two remain.
    const struct {
        const char* name;
        std::vector<KeyboardShortcut> shortcuts;
        X11ModifierMasks masks;
        // The leading number is the shortcut's index in the row's list. It keeps its value when an
        // earlier shortcut cannot be grabbed, as with Super+Tab at 0 and Alt+Shift+Tab still at 1.
        std::vector<X11GrabPlan::Grab> grabs;
        std::vector<std::size_t> ungrabbable;
    } rows[] = {
        {"AltTabUnderEveryLock",
         {altTab},
         masks,
         {{0, {tabKey, 0x08}}, {0, {tabKey, 0x0A}}, {0, {tabKey, 0x18}}, {0, {tabKey, 0x1A}}},
         {}},
        {"ScrollLockOnAModifierDoublesTheGrabs",
         {altSpace},
         X11ModifierMasks{0x08, 0x40, 0x10, 0x80},
         {{0, {spaceKey, 0x08}},
          {0, {spaceKey, 0x0A}},
          {0, {spaceKey, 0x18}},
          {0, {spaceKey, 0x1A}},
          {0, {spaceKey, 0x88}},
          {0, {spaceKey, 0x8A}},
          {0, {spaceKey, 0x98}},
          {0, {spaceKey, 0x9A}}},
         {}},
        {"NoSuperKeyLeavesSuperShortcutsOutAndKeepsTheOthersIndexes",
         {superTab, altShiftTab},
         X11ModifierMasks{0x08, 0, 0, 0},
         {{1, {tabKey, 0x09}}, {1, {tabKey, 0x0B}}},
         {0}},
        {"AKeyThisKeyboardLacks",
         {{EventFlag::alternate, VirtualKeyCode::grave}, controlTab},
         X11ModifierMasks{0x08, 0x40, 0, 0},
         {{1, {tabKey, 0x04}}, {1, {tabKey, 0x06}}},
         {0}},
    };
    for (const auto& row : rows) {
        const X11GrabPlan plan = planShortcutGrabs(row.shortcuts, row.masks, keyCodeOnThisKeyboard);
        EXPECT_EQ(plan.grabs, row.grabs) << row.name;
        EXPECT_EQ(plan.ungrabbable, row.ungrabbable) << row.name;
    }
}

TEST(X11ShortcutGrabsTest, TheServersAnswersDecideWhichShortcutsAreDeniedAndWhatTheLogSays) {
    const struct {
        const char* name;
        std::vector<KeyboardShortcut> shortcuts;
        std::map<std::pair<xcb_keycode_t, std::uint16_t>, std::uint8_t> refusals;
        std::string windowManager;
        std::vector<KeyboardShortcut> denied;
        std::vector<std::string> log;
        // Counts the grabs granted. Two shortcuts in four lock states make 8 and one refusal
        // leaves 7: a denied shortcut keeps the grabs it did get until they are released.
        std::size_t keysHeld;
    } rows[] = {
        {"EveryGrabGranted", {altTab, altShiftTab}, {}, "Openbox", {}, {}, 8},
        {"OneLockStateRefusedDeniesTheWholeShortcut",
         {altTab, altShiftTab},
         {{{tabKey, 0x18}, badAccess}},
         "Openbox",
         {altTab},
         {heldBy("Alt+Tab", "Openbox", true)},
         7},
        {"DenialsInTheShortcutsOrderEachWithItsAdvice",
         {altTab, altSpace, controlTab},
         {{{spaceKey, 0x08}, badAccess}, {{tabKey, 0x0A}, badAccess}, {{tabKey, 0x06}, badAccess}},
         "Openbox",
         {altTab, altSpace, controlTab},
         {heldBy("Alt+Tab", "Openbox", true), heldBy("Alt+Space", "Openbox", false),
          heldBy("Control+Tab", "Openbox", false)},
         9},
        {"AWindowManagerWithoutAName",
         {altTab},
         {{{tabKey, 0x08}, badAccess}},
         "",
         {altTab},
         {heldBy("Alt+Tab", "unknown", true)},
         3},
        {"AnotherErrorIsLoggedWithItsCodeAndDeniesNothing",
         {altTab},
         {{{tabKey, 0x08}, badValue}},
         "Openbox",
         {},
         {"grabbing shortcut Alt+Tab failed (X error 2)"},
         3},
        {"AShortcutThisKeyboardHasNoKeyForIsNamedAndTheRestGrabbed",
         {{EventFlag::alternate, VirtualKeyCode::grave}, altSpace},
         {},
         "Openbox",
         {},
         {"shortcut Alt+grave cannot be grabbed: this keyboard has no such key or modifier"},
         4},
    };
    for (const auto& row : rows) {
        GrabsFixture fixture(row.windowManager);
        fixture.server->refusals = row.refusals;
        fixture.grabs->setShortcuts(row.shortcuts);
        fixture.renew();
        EXPECT_EQ(fixture.grabs->deniedShortcuts(), row.denied) << row.name;
        EXPECT_EQ(fixture.errors(), row.log) << row.name;
        EXPECT_EQ(fixture.grabs->hasGrabs(), row.keysHeld > 0) << row.name;
        // Comparing the sizes is enough because each row has at least one shortcut and a shortcut
        // is listed as denied once, however many of its lock states were refused.
        EXPECT_EQ(fixture.grabs->deniesEveryShortcut(), row.denied.size() == row.shortcuts.size())
            << row.name;
        // One notice for the renewal as a whole, even where nothing was denied.
        EXPECT_EQ(fixture.notices, 1) << row.name;
        fixture.grabs->release();
        EXPECT_EQ(fixture.server->ungrabbed.size(), row.keysHeld) << row.name << ": only its own grabs go";
    }
}

TEST(X11ShortcutGrabsTest, RenewingTheSamePlanAsksTheServerNothingAndAMovedModifierRegrabs) {
    GrabsFixture fixture;
    fixture.grabs->setShortcuts({altTab});
    fixture.renew();
    const std::vector<X11KeyGrab> first = fixture.server->grabbed;
    fixture.renew(); // a keyboard switch that moved nothing
    EXPECT_EQ(fixture.server->grabbed, first);
    EXPECT_TRUE(fixture.server->ungrabbed.empty());
    EXPECT_EQ(fixture.notices, 1);

    fixture.renew(X11ModifierMasks{0x20, 0x40, 0x10, 0}); // Alt moved to Mod3
    // The old grabs are given back in full, in the order they were made.
    EXPECT_EQ(fixture.server->ungrabbed, first);
    // Four from the first renewal and four from this one; the unchanged renewal between them added
    // none. Index 4 is therefore the first grab with the new Alt mask 0x20.
    EXPECT_EQ(fixture.server->grabbed.size(), 8u);
    EXPECT_EQ(fixture.server->grabbed[4], (X11KeyGrab{tabKey, 0x20}));
    EXPECT_EQ(fixture.notices, 2);
}

TEST(X11ShortcutGrabsTest, AShortcutDeniedWhollyIsAskedForAgainOnTheNextRenewal) {
    GrabsFixture fixture;
    fixture.grabs->setShortcuts({altTab});
    // All four lock states are refused, so unlike a partial denial this leaves nothing held.
    for (const std::uint16_t modifiers : {0x08, 0x0A, 0x18, 0x1A}) {
        fixture.server->refusals[{tabKey, modifiers}] = badAccess;
    }
    fixture.renew();
    EXPECT_TRUE(fixture.grabs->deniesEveryShortcut());
    EXPECT_FALSE(fixture.grabs->hasGrabs());

    fixture.server->refusals.clear(); // the person freed it in the window manager
    fixture.renew();
    // The plan is the same as before, yet it is sent again because the shortcut was denied: four
    // refused requests and four granted ones.
    EXPECT_EQ(fixture.server->grabbed.size(), 8u);
    EXPECT_TRUE(fixture.grabs->deniedShortcuts().empty());
    EXPECT_TRUE(fixture.grabs->hasGrabs());
    EXPECT_EQ(fixture.notices, 2);
}

TEST(X11ShortcutGrabsTest, ForgettingTheDenialsClearsThemWithANotice) {
    GrabsFixture fixture;
    fixture.grabs->setShortcuts({altTab});
    fixture.server->refusals[{tabKey, 0x08}] = badAccess;
    fixture.renew();
    ASSERT_EQ(fixture.grabs->deniedShortcuts().size(), 1u);
    // Setting an equal list reports false and must leave the denial in place for the next step to
    // clear.
    EXPECT_FALSE(fixture.grabs->setShortcuts({altTab})) << "the same list is no change";
    // The first notice came from the renewal and the second comes from here, so listeners learn
    // that the denials are gone.
    fixture.grabs->forgetDenials();
    EXPECT_TRUE(fixture.grabs->deniedShortcuts().empty());
    EXPECT_FALSE(fixture.grabs->deniesEveryShortcut());
    EXPECT_EQ(fixture.notices, 2);
}

// The grabs through the whole system, against a window manager that binds Alt+Tab itself.
using X11ShortcutGrabsOnADesktopTest = X11EventTapTest;

TEST_F(X11ShortcutGrabsOnADesktopTest, TheStockOpenboxAltTabIsReportedAndControlTabThenWorks) {
    std::string reason;
    auto display = X11TestDesktop::start(reason, WindowManagerKeys::stock);
    ASSERT_TRUE(display) << reason;
    // The fixture is already set up on its usual desktop. That has to be taken down before it can
    // be set up again on the one with Openbox's stock keys.
    TearDown();
    setUpOn(*display);
    // Control frees the switcher's shortcuts, not the launcher's Alt+Space.
    const std::string control =
        " or choose Control as the hold modifier (which takes Control+Tab from browsers and terminals)";
    for (const auto& [shortcut, advice] : {std::pair<std::string, std::string>{"Alt+Tab", control},
                                           {"Alt+Shift+Tab", control},
                                           {"Alt+Space", ""}}) {
        EXPECT_TRUE(session.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                                          "shortcut " + shortcut +
                                              " is held by another client, likely the window manager "
                                              "(Openbox); free it there" +
                                              advice))
            << shortcut;
    }
    EXPECT_EQ(taps->deniedShortcuts(),
              (std::vector<KeyboardShortcut>{{EventFlag::alternate, VirtualKeyCode::tab},
                                             {EventFlag::alternate | EventFlag::shift, VirtualKeyCode::tab},
                                             {EventFlag::alternate, VirtualKeyCode::space}}));

    SwitcherPreferences changed = preferences->preferences();
    changed.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    preferences->setPreferences(changed);
    taps->setShortcuts(interceptedShortcuts(changed));
    // Alt+Space does not use the hold modifier, so it stays denied while both Tab shortcuts move
    // to Control and are granted.
    EXPECT_EQ(taps->deniedShortcuts(),
              (std::vector<KeyboardShortcut>{{EventFlag::alternate, VirtualKeyCode::space}}));
    pressHoldAndTap("LCTL", "TAB");
    ASSERT_TRUE(runUntil([&] { return overlay->presented; }));
    client->release("LCTL");
    ASSERT_TRUE(runUntil([&] { return !activation->activated.empty(); }));
    // Gives a stray Tab time to arrive, so that the check below does not pass merely by looking
    // too early.
    settle();
    EXPECT_EQ(client->receivedOf({"TAB"}), std::vector<std::string>{});
    // The local display is destroyed when the test body ends, before gtest calls TearDown itself.
    // The fixture must let go of it here, and TearDown has to bear being called again afterwards.
    TearDown();
}

} // namespace
} // namespace wendlo::testing
