/*
 * Checks the menu of the menu bar icon as a person would read it: which rows it has, which are
 * enabled and what each one performs. The fixture builds the menu on fakes whose permission,
 * update flag and preferences a test can change, and its callbacks record the performed actions
 * and the opening and closing of the menu. A test changes a fake, lets the menu catch up by a
 * signal, a rebuild or the preference notice, then compares the rows, the recorded actions or the
 * icon's visibility.
 */
#include "app/shell/MenuBarExtra.h"
#include "platform/x11/X11DesktopWording.h"
#include "support/FakeSwitcherServices.h"
#include "support/QtTestApplication.h"

#include <QAction>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

class SwitchablePermissions final : public PermissionStatusProviding {
public:
    // A plain field that notifies nobody: a new value reaches the menu when the menu next asks for
    // the status.
    PermissionGrantStatus accessibility = PermissionGrantStatus::granted;
    PermissionGrantStatus status(PermissionCapability capability) const override {
        return capability == PermissionCapability::accessibility ? accessibility
                                                                 : PermissionGrantStatus::notGranted;
    }
    void requestAccess(PermissionCapability) override {}
    void openSystemSettings(PermissionCapability) override {}
};

class FlagUpdateService final : public SoftwareUpdateService {
public:
    // The getter and the observers share this value, so one set(false) changes the answer and also
    // tells whoever is observing.
    ObservableValue<bool> canCheck{true};
    bool canCheckForUpdates() const override { return canCheck.get(); }
    Subscription observeCanCheckForUpdates(std::function<void(const bool&)> observer) override {
        return canCheck.observe(std::move(observer));
    }
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    void checkForUpdates() override {}
};

// Turns the menu into text rows that can be compared in one go, such as "Quit Wendlo [Ctrl+Q]".
// Separators keep a row of their own, so the indexes match the menu: 2 is the permission row and 5
// the update check.
std::vector<std::string> describe(const QMenu& menu) {
    std::vector<std::string> rows;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            rows.push_back("---");
            continue;
        }
        std::string row = action->text().toStdString();
        if (!action->shortcut().isEmpty()) {
            // Without an argument, toString gives the portable spelling, so the expected "Ctrl+,"
            // does not depend on the platform's key symbols.
            row += " [" + action->shortcut().toString().toStdString() + "]";
        }
        if (!action->isEnabled()) {
            row += " (disabled)";
        }
        rows.push_back(row);
    }
    return rows;
}

struct MenuFixture {
    std::shared_ptr<testing::FakePreferencesProvider> preferences =
        std::make_shared<testing::FakePreferencesProvider>();
    std::shared_ptr<SwitchablePermissions> permissions = std::make_shared<SwitchablePermissions>();
    std::shared_ptr<FlagUpdateService> updates = std::make_shared<FlagUpdateService>();
    std::vector<MenuAction> performed;
    std::vector<bool> tracking;
    // Declared last and so destroyed first, while the vectors its callbacks write to still exist.
    std::unique_ptr<MenuBarExtra> extra;
    // Qt needs the application before the menu, a widget, can be built. The callbacks capture
    // this, so a fixture must stay where it was constructed.
    MenuFixture() {
        testing::qtTestApplication();
        extra = std::make_unique<MenuBarExtra>(MenuBarExtra::Collaborators{
            preferences, permissions, updates, [this](MenuAction action) { performed.push_back(action); },
            [this](bool value) { tracking.push_back(value); }});
    }
};

TEST(MenuBarExtraTests, TheMenuFollowsTheGrantAndTheUpdateFlag) {
    MenuFixture fixture;
    EXPECT_EQ(
        describe(fixture.extra->menu()),
        (std::vector<std::string>{"About Wendlo", "---", "Accessibility permission granted (disabled)", "---",
                                  "Settings\u2026 [Ctrl+,]", "Check for Updates\u2026", "---",
                                  "Copy Diagnostics", "Report a Bug\u2026", "---", "Quit Wendlo [Ctrl+Q]"}));

    fixture.permissions->accessibility = PermissionGrantStatus::notGranted;
    fixture.updates->canCheck.set(false); // a check is running
    // Emitting the signal takes the place of opening the menu on a screen. The permission field
    // gave no notice of its change, so the menu has to have read it again by the time it is shown.
    Q_EMIT fixture.extra->menu().aboutToShow();
    const auto rows = describe(fixture.extra->menu());
    EXPECT_EQ(rows[2], "Open Accessibility Settings\u2026");
    EXPECT_EQ(rows[5], "Check for Updates\u2026 (disabled)");
    Q_EMIT fixture.extra->menu().aboutToHide();
    EXPECT_EQ(fixture.tracking, (std::vector<bool>{true, false}));
}

// On X11 the row names what the desktop has, and its button opens the Shortcuts pane (the X11
// platform's settings opener), where the held shortcuts and their recipe are.
TEST(MenuBarExtraTests, OnX11ThePermissionRowSpeaksOfWindowsAndShortcuts) {
    EXPECT_EQ(menuContent(PermissionGrantStatus::granted, true, x11DesktopWording())[2].title,
              "Window switching ready");
    const MenuItem item = menuContent(PermissionGrantStatus::notGranted, true, x11DesktopWording())[2];
    EXPECT_EQ(item.title, "Shortcut Settings\u2026");
    EXPECT_EQ(item.action, MenuAction::openAccessibilitySettings);
}

TEST(MenuBarExtraTests, EachButtonPerformsItsAction) {
    MenuFixture fixture;
    // While the permission is granted its row is disabled, and QAction::trigger does nothing on a
    // disabled action, so the expected list would be one action short.
    fixture.permissions->accessibility = PermissionGrantStatus::notGranted;
    fixture.extra->rebuildMenu();
    for (QAction* action : fixture.extra->menu().actions()) {
        action->trigger();
    }
    // Eleven rows less four separators leave seven actions, recorded in the order of the menu.
    EXPECT_EQ(fixture.performed, (std::vector<MenuAction>{
                                     MenuAction::about, MenuAction::openAccessibilitySettings,
                                     MenuAction::settings, MenuAction::checkForUpdates,
                                     MenuAction::copyDiagnostics, MenuAction::reportBug, MenuAction::quit}));
}

TEST(MenuBarExtraTests, TheIconIsShownExactlyWhileThePreferenceIsOn) {
    MenuFixture fixture;
    EXPECT_TRUE(fixture.extra->isIconVisible());
    // No event loop runs between this change and the check below it, so the icon has to follow the
    // preference within the call.
    fixture.preferences->modifyPreferences(
        [](SwitcherPreferences& preferences) { preferences.menuBarIconVisible = false; });
    EXPECT_FALSE(fixture.extra->isIconVisible());
    fixture.preferences->modifyPreferences(
        [](SwitcherPreferences& preferences) { preferences.menuBarIconVisible = true; });
    EXPECT_TRUE(fixture.extra->isIconVisible());
}

} // namespace
} // namespace wendlo
