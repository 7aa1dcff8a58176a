/*
 * Runs the application engine on private X desktops where some shortcuts are already grabbed, and
 * checks that the report, the notices in the windows and the log agree on which keys are held, by
 * whom and how to free them. A table of stock window managers feeds the parameterised test; two
 * single tests cover a change of the hold modifier and a key freed while the program runs. The
 * grabs must be in place before the engine is built, because its start-up attempt to take the keys
 * is what finds them held. A desktop that cannot start skips the test.
 */
#include "X11ApplicationEngine.h"
#include "platform/qt/HeldShortcutsNotice.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <iostream>

namespace wendlo::testing {
namespace {

using StockWindowManager = X11TestDesktop::StockWindowManager;

// A window manager with its Debian configuration, what it keeps of Wendlo's shortcuts, and what its
// recipe must name for a person to free them there.
struct StockCase {
    // Also the suffix of the test's name and part of the screenshot prefix, so it must be unique
    // in the table and hold just letters, digits and underscores, as gtest demands of parameter
    // names.
    const char* name;
    StockWindowManager manager;
    // In the order the report gives them, since whole vectors are compared. Must not be empty: the
    // summary and the log line are checked with the first entry.
    std::vector<std::string> held;
    std::string holder;
    // Each is looked up in the recipe as a plain substring, so their order here does not matter.
    std::vector<std::string> recipeNames;
};

// gtest finds this overload when it prints the parameter, so a failure shows "openbox" rather than
// the bytes of the struct.
std::ostream& operator<<(std::ostream& stream, const StockCase& stockCase) {
    return stream << stockCase.name;
}

class HeldShortcutsStockTest : public ::testing::TestWithParam<StockCase> {};

// Each manager as Debian installs it keeps some of the program's shortcuts: the welcome window, the
// Shortcuts pane and About say which, that this manager keeps them, and how to free them in it.
TEST_P(HeldShortcutsStockTest, TheWindowsNameTheShortcutsTheManagerAndItsRecipe) {
    const StockCase& stock = GetParam();
    std::string whyNot;
    auto desktop = X11TestDesktop::startStock(whyNot, stock.manager);
    if (!desktop) {
        GTEST_SKIP() << "needs a private X server with " << stock.name << ": " << whyNot;
    }
    // Declared after the desktop, so it is destroyed first, while the X server it uses still runs.
    X11ApplicationEngine engine(*desktop);
    ASSERT_TRUE(engine.platform);
    const HeldShortcutsReport report = engine.platform->heldShortcuts->report();
    EXPECT_EQ(report.shortcuts, stock.held);
    EXPECT_EQ(report.holder, stock.holder);
    for (const std::string& name : stock.recipeNames) {
        EXPECT_NE(report.recipe.find(name), std::string::npos) << name << " in: " << report.recipe;
    }
    for (HeldShortcutsNotice* notice : engine.notices()) {
        ASSERT_TRUE(notice);
        // isHidden tells whether the notice itself was hidden; isVisible would also be false
        // merely because the window around it is not on the screen.
        EXPECT_TRUE(!notice->isHidden());
        EXPECT_TRUE(
            notice->summaryText().contains(QString::fromStdString(stock.holder + " keeps " + stock.held[0])))
            << notice->summaryText().toStdString();
        EXPECT_EQ(notice->recipeText().toStdString(), report.recipe);
    }
    const std::string control = " or choose Control as the hold modifier (which takes Control+Tab from "
                                "browsers and terminals)";
    // The first held shortcut decides the ending. Openbox starts with Alt+Tab, which another hold
    // modifier would avoid, so the Control advice is expected; i3 starts with Alt+Space, which
    // stays the same under Control, so the line must end at "free it there".
    const std::string advice = stock.held[0] == "Alt+Space" ? "" : control;
    // The manager's name comes from the session here, not from the table, so the log is held to
    // what the program itself detected.
    EXPECT_TRUE(engine.log->contains(
        LogCategory::shortcutInterception, LogLevel::error,
        "shortcut " + stock.held[0] + " is held by another client, likely the window manager (" +
            engine.platform->session->windowManagerName() + "); free it there" + advice));
    engine.writeScreenshots(std::string("x11-") + stock.name);
}

// The fields follow the order of StockCase. The recipe names must match the manager's own key
// syntax: the same Alt+Tab is A-Tab for Openbox, Mod1 Tab for Fluxbox and <Alt>Tab for Xfwm4.
INSTANTIATE_TEST_SUITE_P(
    StockConfigurations, HeldShortcutsStockTest,
    ::testing::Values(
        StockCase{"openbox",
                  StockWindowManager::openbox,
                  {"Alt+Tab", "Alt+Shift+Tab", "Alt+Space"},
                  "Openbox",
                  {"~/.config/openbox/rc.xml", "<keybind key=\"A-Tab\">", "<keybind key=\"A-S-Tab\">",
                   "<keybind key=\"A-space\">", "openbox --reconfigure", "Ctrl"}},
        StockCase{"icewm",
                  StockWindowManager::icewm,
                  {"Alt+Tab", "Alt+Shift+Tab", "Alt+`"},
                  "IceWM",
                  {"~/.icewm/preferences", "KeySysSwitchNext=\"\"", "KeySysSwitchLast=\"\"",
                   "KeySysSwitchClass=\"\"", "icewm --restart"}},
        StockCase{"fluxbox",
                  StockWindowManager::fluxbox,
                  {"Alt+Tab", "Alt+Shift+Tab", "Alt+Space"},
                  "Fluxbox",
                  {"~/.fluxbox/keys", "\"Mod1 Tab\"", "\"Mod1 Shift Tab\"", "\"Mod1 space\"", "Reconfigure"}},
        StockCase{"xfwm4",
                  StockWindowManager::xfwm4,
                  {"Alt+Tab", "Alt+Shift+Tab", "Alt+Space"},
                  "Xfwm4",
                  {"xfconf-query -c xfce4-keyboard-shortcuts -p '/xfwm4/custom/<Alt>Tab' -r",
                   "'/xfwm4/custom/<Alt><Shift>Tab' -r", "'/xfwm4/custom/<Alt>space' -r"}},
        StockCase{"i3",
                  StockWindowManager::i3,
                  {"Alt+Space", "Alt+Shift+Space"},
                  "i3",
                  {"~/.config/i3/config", "Mod1+space", "Mod1+Shift+space", "i3-msg reload"}}),
    [](const ::testing::TestParamInfo<StockCase>& info) { return std::string(info.param.name); });

// Choosing Ctrl frees what Alt held down through a gesture; what is left is Alt+Space, which Ctrl
// does not change, so nothing suggests Ctrl any more.
TEST(HeldShortcutsTest, OnceControlIsChosenOnlyAltSpaceIsLeftAndCtrlIsNoLongerSuggested) {
    std::string whyNot;
    auto desktop = X11TestDesktop::startStock(whyNot, StockWindowManager::openbox);
    if (!desktop) {
        GTEST_SKIP() << "needs a private X server with openbox: " << whyNot;
    }
    X11ApplicationEngine engine(*desktop);
    ASSERT_TRUE(engine.platform);
    // Start-up has already logged Alt+Tab with the advice to choose Control. Without clearing, the
    // count of zero at the end would fail on that older line.
    engine.log->clear();
    // The report is read straight afterwards with no event loop in between, so the change of
    // preferences has to free and retake the shortcuts before this call returns.
    engine.delegate->preferencesStore()->modifyPreferences([](SwitcherPreferences& preferences) {
        preferences.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    });
    const HeldShortcutsReport report = engine.platform->heldShortcuts->report();
    EXPECT_EQ(report.shortcuts, std::vector<std::string>{"Alt+Space"});
    // The table above expects "Ctrl" in Openbox's recipe while Alt is the hold modifier, so its
    // absence here shows that the recipe follows the preference.
    EXPECT_EQ(report.recipe.find("Ctrl"), std::string::npos) << report.recipe;
    EXPECT_TRUE(
        engine.log->contains(LogCategory::shortcutInterception, LogLevel::error,
                             "shortcut Alt+Space is held by another client, likely the window manager "
                             "(Openbox); free it there"));
    EXPECT_EQ(engine.log->count("choose Control"), 0u);
}

// A person frees the shortcut in the window manager, then presses Check Again: the notice goes.
TEST(HeldShortcutsTest, CheckAgainTakesAFreedShortcutAndTheNoticeGoes) {
    std::string whyNot;
    auto desktop = X11TestDesktop::start(whyNot);
    if (!desktop) {
        GTEST_SKIP() << "needs a private X server: " << whyNot;
    }
    // The fixture's own connection stands in for a window manager that keeps Alt+Tab.
    constexpr xcb_keycode_t tab = 23;
    // The checked request waits for the server's answer, so the grab stands before the engine asks
    // for the same key. A null result means that no error came back.
    ASSERT_FALSE(xcb_request_check(
        desktop->connection(), xcb_grab_key_checked(desktop->connection(), 0, desktop->root(), XCB_MOD_MASK_1,
                                                    tab, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    X11ApplicationEngine engine(*desktop);
    ASSERT_TRUE(engine.platform);
    const std::vector<HeldShortcutsNotice*> notices = engine.notices();
    for (HeldShortcutsNotice* notice : notices) {
        ASSERT_TRUE(!notice->isHidden());
        // The grab belongs to the fixture, yet the notice names Openbox: the X error for a taken
        // key does not say which client holds it, so the running window manager is named.
        EXPECT_TRUE(notice->summaryText().startsWith(QStringLiteral("Openbox keeps Alt+Tab for itself")))
            << notice->summaryText().toStdString();
    }
    // The recheck is pressed in one window and the result read in another, because the notices
    // must change together.
    notices[1]->recheckButton()->click();
    EXPECT_TRUE(!notices[0]->isHidden()) << "still held";

    // Key, window and modifiers must equal those of the grab, or the server leaves the grab in
    // place.
    xcb_ungrab_key(desktop->connection(), tab, desktop->root(), XCB_MOD_MASK_1);
    xcb_flush(desktop->connection());
    // The ungrab reaches the server before the program's own requests of the next click.
    free(xcb_get_input_focus_reply(desktop->connection(), xcb_get_input_focus(desktop->connection()),
                                   nullptr));
    notices[2]->recheckButton()->click();
    EXPECT_TRUE(engine.platform->heldShortcuts->report().empty());
    for (HeldShortcutsNotice* notice : notices) {
        EXPECT_FALSE(!notice->isHidden());
    }
}

} // namespace
} // namespace wendlo::testing
