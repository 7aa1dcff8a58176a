/*
 * Operates the settings window as a user would, with simulated clicks, and checks what its panes
 * display, store and log. The fixture supplies the preference store, permission, login item and
 * update services, a notification center and a run loop whose time the tests advance by hand. A
 * test typically prepares that state, calls openWindow, acts on a control found by its label, and
 * then reads back both the widgets and the services. Order matters: state set before opening tests
 * what a pane reads at construction, while state set afterwards tests how it follows changes.
 */
#include "SettingsWindowFixture.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsPaneTexts.h"
#include "settings/window/SettingsWindowController.h"
#include "support/ExpectedText.h"

#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QTabBar>
#include <gmock/gmock.h>

namespace wendlo::testing {
namespace {

using ::testing::HasSubstr;

// ---- General pane ----------------------------------------------------------------------------------

TEST_F(SettingsWindowTest, GeneralPaneShowsItsSectionsAndTextsVerbatim) {
    openWindow();
    // QStringList::contains compares whole strings, so a label counts only when its complete text
    // matches, punctuation included.
    const QStringList texts = labelTexts(SettingsPane::general);
    for (const char* text :
         {"Startup", "Launch Wendlo at login", "Automatically start Wendlo when you log in to your Mac.",
          "Menu Bar", "Show menu bar icon",
          "With the icon hidden, Settings stays reachable by relaunching the app.", "Previews",
          "Show live window previews",
          "Cards show a live preview of each window. When off, cards show app icons only.",
          "Live previews require Screen Recording", "Layout", "Card size",
          "Row keeps every window on one line and wraps into a grid automatically when there are "
          "too many."}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    // The two pickers are told apart by their position in findChildren: Layout comes first, Card
    // size second. Placing another SegmentedPicker ahead of them in the pane would shift these
    // indices, here and in the test that changes the record from elsewhere.
    SegmentedPicker* layout = window->generalPane()->findChildren<SegmentedPicker*>().at(0);
    SegmentedPicker* cardSize = window->generalPane()->findChildren<SegmentedPicker*>().at(1);
    EXPECT_EQ(layout->segments(), QStringList({"Row", "Grid"}));
    EXPECT_EQ(cardSize->segments(), QStringList({"Small", "Medium", "Large"}));
    // With default preferences the selected segments are Row (index 0) and Medium (index 1).
    EXPECT_EQ(layout->selectedIndex(), 0);
    EXPECT_EQ(cardSize->selectedIndex(), 1);
}

// One control, the action to perform on it and the piece of stored JSON that must result. Each
// case is run from default preferences, so the fragment must hold a value other than the default,
// or the case would prove nothing.
struct BindingCase {
    const char* name;
    SettingsPane pane;
    const char* control; // a switch label, or a picker label when `segment` is set
    // Null selects the switch path in the test loop; otherwise this is the caption of the segment
    // to click.
    const char* segment;
    // Matched as a substring of the stored text, so it must reproduce the JSON spacing exactly,
    // with no blank after the colon.
    const char* storedFragment;
};

// The switches start on, so one click stores false. The pickers start at Row, Medium and Option,
// which is why those segments do not appear as targets; Large and Small both move away from
// Medium.
const BindingCase bindingCases[] = {
    {"menu bar icon", SettingsPane::general, "Show menu bar icon", nullptr, R"("menuBarIconVisible":false)"},
    {"previews", SettingsPane::general, "Show live window previews", nullptr, R"("thumbnailsEnabled":false)"},
    {"grid", SettingsPane::general, "Layout", "Grid", R"("overlayLayoutStyle":"grid")"},
    {"large cards", SettingsPane::general, "Card size", "Large", R"("cardSize":"large")"},
    {"small cards", SettingsPane::general, "Card size", "Small", R"("cardSize":"small")"},
    {"control", SettingsPane::shortcuts, "Hold modifier", "⌃ Control", R"("holdModifier":"control")"},
    {"reverse cycling", SettingsPane::shortcuts, "Cycle backward with Shift-Tab", nullptr,
     R"("reverseCyclingEnabled":false)"},
    {"same-application cycling", SettingsPane::shortcuts, "Cycle windows of the current app", nullptr,
     R"("sameApplicationCyclingEnabled":false)"},
};

// Checks three effects of a single click together: one write to user defaults, one call to
// observers, and a stored record that still holds the fields the click did not touch.
TEST_F(SettingsWindowTest, EachControlWritesTheWholeRecordOnceAndTellsObservers) {
    for (const BindingCase& row : bindingCases) {
        SCOPED_TRACE(row.name);
        // Undoes the previous case before the window opens. Without it the small cards case, for
        // example, would start from Large and from a hidden menu bar icon instead of from the
        // defaults.
        store->setPreferences(SwitcherPreferences());
        openWindow(row.pane);
        // Taken after the reset and the opening, so that any writes they cause stay out of the
        // comparison and only the click is measured.
        const std::size_t writesBefore = userDefaults->writeCount();
        int notifications = 0;
        // Declared after the counter its lambda captures by reference, so it is destroyed before
        // that counter at the end of each pass.
        Subscription observation =
            store->observePreferences([&](const SwitcherPreferences&) { ++notifications; });
        if (row.segment) {
            clickSegment(row.pane, QString::fromUtf8(row.control), QString::fromUtf8(row.segment));
        } else {
            clickSwitch(row.pane, QString::fromUtf8(row.control));
        }
        EXPECT_EQ(userDefaults->writeCount(), writesBefore + 1);
        EXPECT_EQ(notifications, 1);
        EXPECT_THAT(storedRecord(), HasSubstr(row.storedFragment));
        // These two keys are expected whichever control was clicked. Finding them after, say, a
        // card size change shows that the complete record was written and not just the changed
        // field.
        EXPECT_THAT(storedRecord(), HasSubstr(R"("shortcutConfiguration":{)"));
        EXPECT_THAT(storedRecord(), HasSubstr(R"("menuBarIconVisible":)"));
    }
}

TEST_F(SettingsWindowTest, ControlsFollowTheRecordWhenItChangesElsewhere) {
    openWindow();
    // Starts from the defaults and moves four fields away from them, so a control that failed to
    // update would still show its old value and be caught.
    SwitcherPreferences changed;
    changed.menuBarIconVisible = false;
    changed.cardSize = SwitcherCardSize::large;
    changed.overlayLayoutStyle = SwitcherOverlayLayoutStyle::grid;
    changed.reverseCyclingEnabled = false;
    store->setPreferences(changed);
    EXPECT_FALSE(control<SwitchToggle>(SettingsPane::general, "Show menu bar icon")->isChecked());
    // Index 1 is Grid and index 2 is Large; the defaults were 0 and 1.
    EXPECT_EQ(window->generalPane()->findChildren<SegmentedPicker*>().at(0)->selectedIndex(), 1);
    EXPECT_EQ(window->generalPane()->findChildren<SegmentedPicker*>().at(1)->selectedIndex(), 2);
    // The window was opened on General, so this also shows that a pane which is not in front
    // follows the store.
    EXPECT_FALSE(
        control<SwitchToggle>(SettingsPane::shortcuts, "Cycle backward with Shift-Tab")->isChecked());
}

TEST_F(SettingsWindowTest, PreviewsSwitchIsGreyedOutAtItsStoredValueUntilScreenRecordingIsGranted) {
    // Set before the window opens, because the pane is expected to come up with the switch already
    // disabled.
    permissions->statuses[PermissionCapability::screenRecording] = PermissionGrantStatus::notGranted;
    SwitcherPreferences stored;
    stored.thumbnailsEnabled = false;
    store->setPreferences(stored);
    openWindow();
    SwitchToggle* previews = control<SwitchToggle>(SettingsPane::general, "Show live window previews");
    EXPECT_FALSE(previews->isEnabled());
    EXPECT_FALSE(previews->isChecked());
    // The count is taken just before clicking the disabled switch; an unchanged count proves that
    // the click did not reach the store.
    const std::size_t writes = userDefaults->writeCount();
    QTest::mouseClick(previews, Qt::LeftButton);
    EXPECT_EQ(userDefaults->writeCount(), writes);

    QPushButton* openSettings = control<QPushButton>(SettingsPane::general, "Open System Settings…");
    // isVisibleTo asks whether the button would be visible if the window were, so the result
    // depends on the pane hiding or showing the button and not on the state of the window itself.
    EXPECT_TRUE(openSettings->isVisibleTo(window.get()));
    QTest::mouseClick(openSettings, Qt::LeftButton);
    EXPECT_EQ(permissions->openedSettings, std::vector{PermissionCapability::screenRecording});

    // Granted in System Settings; the pane notices when the user comes back to the application.
    permissions->statuses[PermissionCapability::screenRecording] = PermissionGrantStatus::granted;
    // Changing the grant alone does not update the pane. The switch stays disabled until the
    // activation notification below makes the pane read the status again.
    EXPECT_FALSE(previews->isEnabled());
    defaultCenter->post(Notification{std::string(ApplicationNotification::didBecomeActive), {}});
    // A value of exactly 1 means that one activation caused one refresh and that opening the
    // window was not counted as one.
    EXPECT_EQ(window->generalPane()->permissionRefreshTrigger(), 1);
    EXPECT_TRUE(previews->isEnabled());
    EXPECT_FALSE(openSettings->isVisibleTo(window.get()));
}

TEST_F(SettingsWindowTest, LaunchAtLoginSwitchShowsTheSystemStateOnOpeningAlsoAfterOutsideChanges) {
    loginItems->setStatus(LoginItemStatus::enabled);
    openWindow();
    EXPECT_TRUE(control<SwitchToggle>(SettingsPane::general, "Launch Wendlo at login")->isChecked());
    // Destroys the window so that the next openWindow builds a new one, which has to read the
    // login item status afresh.
    window.reset();
    loginItems->setStatus(LoginItemStatus::requiresApproval);
    openWindow();
    // A login item still waiting for approval is shown as off, although it has been requested.
    EXPECT_FALSE(control<SwitchToggle>(SettingsPane::general, "Launch Wendlo at login")->isChecked());
}

// Makes a round trip through the same switch: the first click registers the login item and the
// second removes it. The second click can only unregister if the switch stayed on after the first.
TEST_F(SettingsWindowTest, LaunchAtLoginTurnedOnRegistersAndLogs) {
    openWindow();
    clickSwitch(SettingsPane::general, "Launch Wendlo at login");
    EXPECT_EQ(loginItems->status(), LoginItemStatus::enabled);
    EXPECT_TRUE(window->generalPane()->launchAtLoginEnabled());
    EXPECT_TRUE(log->contains(LogCategory::preferences, LogLevel::info, "launch-at-login registered"));
    clickSwitch(SettingsPane::general, "Launch Wendlo at login");
    EXPECT_EQ(loginItems->status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(log->contains(LogCategory::preferences, LogLevel::info, "launch-at-login unregistered"));
    EXPECT_FALSE(control<SwitchToggle>(SettingsPane::general, "Launch Wendlo at login")->isChecked());
}

TEST_F(SettingsWindowTest, LaunchAtLoginAwaitingApprovalOrRefusedLeavesTheSwitchOff) {
    openWindow();
    // Makes the registration end in requiresApproval instead of enabled. The pane treats that as a
    // failure: the switch falls back to off and an error text is logged.
    loginItems->setRequiresApproval(true);
    clickSwitch(SettingsPane::general, "Launch Wendlo at login");
    EXPECT_EQ(loginItems->status(), LoginItemStatus::requiresApproval);
    EXPECT_FALSE(control<SwitchToggle>(SettingsPane::general, "Launch Wendlo at login")->isChecked());
    // An exact count, not just presence, so that one click may produce only one logged attempt to
    // turn the setting on.
    EXPECT_EQ(
        log->count("failed to set launch-at-login to true: Operation not permitted: the login item needs "
                   "the user's approval in System Settings"),
        1u);

    // Clears the approval state left by the first half, so that the second refusal comes from the
    // injected failure alone. Its text, "Invalid argument", must then appear after the same log
    // prefix.
    loginItems->setRequiresApproval(false);
    loginItems->setStatus(LoginItemStatus::notRegistered);
    loginItems->setRegisterFailure(std::string("Invalid argument"));
    clickSwitch(SettingsPane::general, "Launch Wendlo at login");
    EXPECT_FALSE(control<SwitchToggle>(SettingsPane::general, "Launch Wendlo at login")->isChecked());
    EXPECT_TRUE(log->contains(LogCategory::preferences, LogLevel::error,
                              "failed to set launch-at-login to true: Invalid argument"));
}

TEST_F(SettingsWindowTest, SwitchingLaunchAtLoginOffWhenAlreadyUnregisteredLogsTheFailure) {
    loginItems->setStatus(LoginItemStatus::enabled);
    openWindow();
    // Must come after openWindow. The switch was drawn as on and does not notice the removal, so
    // the click asks to unregister. Had the status changed before opening, the switch would show
    // off and the click would register instead.
    loginItems->setStatus(LoginItemStatus::notRegistered); // removed in System Settings meanwhile
    clickSwitch(SettingsPane::general, "Launch Wendlo at login");
    // The request fails, yet off is the right display because it matches the actual status.
    EXPECT_FALSE(control<SwitchToggle>(SettingsPane::general, "Launch Wendlo at login")->isChecked());
    EXPECT_TRUE(
        log->contains(LogCategory::preferences, LogLevel::error,
                      "failed to set launch-at-login to false: Operation not permitted: the application "
                      "is not registered as a login item"));
}

// ---- Shortcuts pane --------------------------------------------------------------------------------

using ShownRow = ShortcutsPane::ShownRow;

// Compares two row lists field by field, in order. The size check comes first because a failed
// ASSERT returns from this function, which keeps the loop from indexing past the end of the
// shorter list. The caller carries on after such a return.
void expectRows(const std::vector<ShownRow>& shown, const std::vector<ShownRow>& expected) {
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        // Adds the row's description to any failure message, since the bare field comparisons
        // would not tell which row differed.
        SCOPED_TRACE(expected[index].description.toStdString());
        EXPECT_EQ(shown[index].section, expected[index].section);
        EXPECT_EQ(shown[index].description, expected[index].description);
        EXPECT_EQ(shown[index].keys, expected[index].keys);
        EXPECT_EQ(shown[index].dimmed, expected[index].dimmed);
    }
}

// Builds the complete expected table for one hold modifier. The glyph enters three rows: for "⌃"
// they read "⌃⇥", "⌃`" and "release ⌃". The launcher shortcut stays "⌥␣" whatever the modifier,
// and only the two gestures that can be switched off take a dimming flag.
std::vector<ShownRow> gestureTable(const QString& glyph, bool sameApplicationDimmed, bool reverseDimmed) {
    return {
        {"System-wide", "Switch windows", glyph + "⇥", false},
        {"System-wide", "Cycle windows of the current app", glyph + "`", sameApplicationDimmed},
        {"System-wide", "Open the launcher", "⌥␣", false},
        {"While the switcher is open", "Cycle forward", "⇥", false},
        {"While the switcher is open", "Cycle backward", "⇧⇥", reverseDimmed},
        {"While the switcher is open", "Move selection", "← ↑ ↓ →", false},
        {"While the switcher is open", "Switch to selection", "release " + glyph, false},
        {"While the switcher is open", "Cancel", "⎋", false},
        {"While the launcher is open", "Switch between windows and apps", "⌥␣", false},
        {"While the launcher is open", "Move selection", "⇥ ↑ ↓", false},
        {"While the launcher is open", "Activate selection", "↩", false},
        {"While the launcher is open", "Close", "⎋", false},
    };
}

TEST_F(SettingsWindowTest, ShortcutsPaneListsEveryGestureWithItsKeysAndNotes) {
    openWindow(SettingsPane::shortcuts);
    // With default preferences the modifier is Option and both optional gestures are enabled, so
    // no row is dimmed.
    expectRows(window->shortcutsPane()->shownRows(), gestureTable("⌥", false, false));
    const QStringList texts = labelTexts(SettingsPane::shortcuts);
    for (const char* text :
         {"These fire from any app. Hold the modifier and tap the key to open the switcher; release the "
          "modifier to "
          "switch. Everything below only fires while an overlay is visible.",
          "Hold modifier",
          "Drives the switcher shortcuts above. Command isn't offered — macOS's own app switcher owns "
          "Command-Tab.",
          "Consumed by the switcher — they never reach the app underneath.",
          "Type to search — every other keystroke goes to the launcher while it is open.", "Options",
          "Disabled gestures pass their keys through to the focused app.", "Cycle backward with Shift-Tab"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    // findChild without a name returns a single match, so this relies on the hold modifier picker
    // being the pane's one SegmentedPicker.
    SegmentedPicker* picker = window->shortcutsPane()->findChild<SegmentedPicker*>();
    EXPECT_EQ(picker->segments(), QStringList({"⌥ Option", "⌃ Control"}));
    EXPECT_LE(picker->maximumWidth(), 240);
}

TEST_F(SettingsWindowTest, ShortcutKeyCapsAndDimmingFollowEachChangeAtOnce) {
    openWindow(SettingsPane::shortcuts);
    // Changing the modifier first matters for the loop below, which recognizes the
    // same-application row by the cap text "⌃`".
    clickSegment(SettingsPane::shortcuts, "Hold modifier", "⌃ Control");
    expectRows(window->shortcutsPane()->shownRows(), gestureTable("⌃", false, false));
    EXPECT_EQ(store->preferences().shortcutConfiguration.holdModifier, SwitcherHoldModifier::control);

    clickSwitch(SettingsPane::shortcuts, "Cycle backward with Shift-Tab");
    clickSwitch(SettingsPane::shortcuts, "Cycle windows of the current app");
    expectRows(window->shortcutsPane()->shownRows(), gestureTable("⌃", true, true));
    // shownRows reports dimming as data; this loop checks that it is really drawn. Dimming is an
    // opacity effect on the key cap's parent widget, and a row at full strength must have no
    // effect at all, not one with opacity 1. Each of the two cap texts occurs in just one row, so
    // the text is enough to identify it.
    for (KeyCap* keyCap : window->shortcutsPane()->findChildren<KeyCap*>()) {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(keyCap->parentWidget()->graphicsEffect());
        const bool dimmedRow = keyCap->text() == "⇧⇥" || keyCap->text() == "⌃`";
        EXPECT_EQ(effect != nullptr, dimmedRow) << keyCap->text().toStdString();
        if (effect) {
            EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
        }
    }
    // Turning one gesture back on must clear its own row only; the same-application row stays
    // dimmed, which shows that the two flags are independent.
    clickSwitch(SettingsPane::shortcuts, "Cycle backward with Shift-Tab");
    expectRows(window->shortcutsPane()->shownRows(), gestureTable("⌃", true, false));
}

TEST_F(SettingsWindowTest, ShortcutsPaneScrollsWhenTheWindowIsTooShort) {
    openWindow(SettingsPane::shortcuts);
    // A scroll bar maximum above zero means that the content is taller than the viewport.
    EXPECT_GT(window->shortcutsPane()->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(window->findChildren<KeyCap*>().at(0)->width(), 96);
}

// ---- About pane ------------------------------------------------------------------------------------

TEST(ApplicationVersionString, ShowsADashForEachPartThatIsMissingOrNotAString) {
    // One pair of bundle values and the text expected for it. An empty optional stands for a key
    // that is absent.
    struct Row {
        std::optional<CFValue> shortVersion;
        std::optional<CFValue> build;
        std::string expected;
    };
    // The integer case differs from the missing ones: a build of 27 is present but is not a
    // string, so it is shown as a dash and not converted, giving "1.4 (—)".
    const Row rows[] = {
        {CFValue::string("1.4"), CFValue::string("27"), "1.4 (27)"},
        {std::nullopt, CFValue::string("27"), "— (27)"},
        {CFValue::string("1.4"), CFValue::integer(27), "1.4 (—)"},
        {std::nullopt, std::nullopt, "— (—)"},
    };
    for (const Row& row : rows) {
        // The third member is the bundle identifier, which plays no part in the version text and
        // is left empty.
        EXPECT_EQ(applicationVersionString({row.shortVersion, row.build, std::nullopt}), row.expected);
    }
    EXPECT_EQ(bundleIdentifierText({}), "—");
    EXPECT_EQ(bundleIdentifierText({std::nullopt, std::nullopt, std::string("tech.quillon.wendlo")}),
              "tech.quillon.wendlo");
}

// The permissions footer expected here is the wording for granted Accessibility; the badge test
// further down covers the wording for a missing grant.
TEST_F(SettingsWindowTest, AboutPaneShowsVersionBundleAndTexts) {
    openWindow(SettingsPane::about);
    const QStringList texts = labelTexts(SettingsPane::about);
    for (const char* text :
         {"About", "Wendlo", "1.4 (27)", "Bundle ID", "tech.quillon.wendlo",
          "Wendlo is a keyboard-driven window switcher for macOS, ordered by recency. Customize the hold "
          "modifier and "
          "cycling behavior on the Shortcuts tab.",
          "Updates", "Automatically check for updates",
          "Wendlo checks in the background and offers new versions when they are available.", "Permissions",
          "Accessibility access", "Screen Recording access", "Welcome window",
          "Wendlo can list and switch your windows. Screen Recording is optional — it only adds live "
          "previews."}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(control<QPushButton>(SettingsPane::about, "Open Accessibility Settings…")->toolTip(),
              "Wendlo needs Accessibility access to list your windows, switch between them, and react to "
              "Option-Tab.");
    EXPECT_EQ(control<QPushButton>(SettingsPane::about, "Open Screen Recording Settings…")->toolTip(),
              "Optional — adds live window previews to the switcher cards.");
    EXPECT_EQ(control<QPushButton>(SettingsPane::about, "Show again")->toolTip(),
              "Re-display the welcome screen that walks through the permissions.");
}

TEST_F(SettingsWindowTest, UpdateControlsDriveTheUpdateService) {
    openWindow(SettingsPane::about);
    // The setting starts on, so a single click must turn it off in the service.
    clickSwitch(SettingsPane::about, "Automatically check for updates");
    EXPECT_FALSE(updates->automaticallyChecks);
    QPushButton* checkNow = control<QPushButton>(SettingsPane::about, "Check for Updates Now");
    QTest::mouseClick(checkNow, Qt::LeftButton);
    EXPECT_EQ(updates->checks, 1);
    // The button follows this value as soon as it is set, without reopening the pane. While it is
    // false, the click below must leave the number of checks at 1.
    updates->canCheck.set(false);
    EXPECT_FALSE(checkNow->isEnabled());
    QTest::mouseClick(checkNow, Qt::LeftButton);
    EXPECT_EQ(updates->checks, 1);
    updates->canCheck.set(true);
    EXPECT_TRUE(checkNow->isEnabled());
}

TEST_F(SettingsWindowTest, PermissionBadgesFollowTheGrantWithinASecondWhileThePaneIsShown) {
    // Both grants are withdrawn before opening so that each badge starts at "Not granted" and a
    // later change can be attributed to one permission.
    permissions->statuses[PermissionCapability::accessibility] = PermissionGrantStatus::notGranted;
    permissions->statuses[PermissionCapability::screenRecording] = PermissionGrantStatus::notGranted;
    openWindow(SettingsPane::about);
    AboutPane& about = *window->aboutPane();
    EXPECT_EQ(about.badge(PermissionCapability::accessibility)->text(), "Not granted");
    EXPECT_EQ(about.badge(PermissionCapability::accessibility)->badgeColor(), SettingsColors::notGranted);
    EXPECT_EQ(
        about.permissionsFooterText(),
        "Wendlo cannot switch windows without Accessibility. Click \"Open Accessibility Settings…\", then "
        "enable Wendlo in the list.");

    permissions->statuses[PermissionCapability::accessibility] = PermissionGrantStatus::granted;
    // The pane looks at the permissions once a second. After 0.9 seconds no poll has happened and
    // the old text remains; the further 0.1 completes the second and triggers the poll.
    runLoop->advance(0.9);
    EXPECT_EQ(about.badge(PermissionCapability::accessibility)->text(), "Not granted");
    runLoop->advance(0.1);
    EXPECT_EQ(about.badge(PermissionCapability::accessibility)->text(), "Granted");
    EXPECT_EQ(about.badge(PermissionCapability::accessibility)->badgeColor(), SettingsColors::granted);
    // Only Accessibility was granted, so the other badge must not move. The footer already
    // switches to its positive wording, because it depends on Accessibility and not on Screen
    // Recording.
    EXPECT_EQ(about.badge(PermissionCapability::screenRecording)->text(), "Not granted");
    EXPECT_THAT(about.permissionsFooterText().toStdString(),
                HasSubstr("Wendlo can list and switch your windows."));

    // The badge is drawn in its colour: a probe inside the capsule finds the tinted fill.
    const QImage badge = about.badge(PermissionCapability::accessibility)->grab().toImage();
    // Samples four pixels in from the right edge at half height. Comparing green with red, instead
    // of testing for an exact color, keeps the check valid for a translucent tint over the
    // background.
    const QColor fill = badge.pixelColor(badge.width() - 4, badge.height() / 2);
    EXPECT_GT(fill.green(), fill.red());

    // The two buttons are clicked in the opposite order to the badge checks, and the recorded
    // requests are compared in sequence, so buttons wired to each other's permission would be
    // noticed.
    QTest::mouseClick(control<QPushButton>(SettingsPane::about, "Open Screen Recording Settings…"),
                      Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(SettingsPane::about, "Open Accessibility Settings…"),
                      Qt::LeftButton);
    EXPECT_EQ(permissions->openedSettings,
              (std::vector{PermissionCapability::screenRecording, PermissionCapability::accessibility}));
}

// Guards the lifetime of the poll timer: none while another pane is in front, exactly one while
// About is shown, and none after leaving the pane or closing the window.
TEST_F(SettingsWindowTest, AboutPanePollsOnlyWhileShownWithExactlyOneTimer) {
    openWindow(SettingsPane::general);
    EXPECT_EQ(runLoop->validTimerCount(), 0u);
    window->selectPane(SettingsPane::about);
    EXPECT_TRUE(window->aboutPane()->isPolling());
    EXPECT_EQ(runLoop->validTimerCount(), 1u);
    // Three seconds at one poll per second give three refreshes; showing the pane does not itself
    // add to the count.
    runLoop->advance(3.0);
    EXPECT_EQ(window->aboutPane()->permissionRefreshTrigger(), 3);

    window->selectPane(SettingsPane::shortcuts);
    EXPECT_EQ(runLoop->validTimerCount(), 0u);
    // Five more seconds pass with the pane hidden. The counter staying at 3 confirms that polling
    // has stopped, beyond the timer merely being gone from the count.
    runLoop->advance(5.0);
    EXPECT_EQ(window->aboutPane()->permissionRefreshTrigger(), 3);

    // Coming back must start one timer again, not add to a leftover. About is still the selected
    // tab when the window closes, so closing has to stop polling by itself.
    window->selectPane(SettingsPane::about);
    EXPECT_EQ(runLoop->validTimerCount(), 1u);
    window->close();
    EXPECT_EQ(runLoop->validTimerCount(), 0u);
}

TEST_F(SettingsWindowTest, ShowAgainPresentsTheWelcomeWindow) {
    openWindow(SettingsPane::about);
    QTest::mouseClick(control<QPushButton>(SettingsPane::about, "Show again"), Qt::LeftButton);
    // A repeated click must present the welcome window again, so the request may not be limited to
    // once per opening.
    QTest::mouseClick(control<QPushButton>(SettingsPane::about, "Show again"), Qt::LeftButton);
    EXPECT_EQ(welcomeWindowPresentations, 2);
}

// ---- The window ------------------------------------------------------------------------------------

TEST_F(SettingsWindowTest, TitleNamesTheShownPaneAndTheContentKeepsItsSize) {
    openWindow();
    EXPECT_EQ(window->windowTitle(), "Wendlo Settings — General");
    QTabBar* tabs = window->tabView()->tabBar();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Shortcuts");
    EXPECT_EQ(tabs->tabText(2), "About");
    // General is selected at the start, so the tabs are visited from last to first; that way every
    // click really changes the pane.
    for (int index : {2, 1, 0}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        EXPECT_EQ(window->windowTitle(), "Wendlo Settings — " + tabs->tabText(index));
        // The size must be the same for every tab, even for Shortcuts, whose content is too tall
        // and scrolls.
        EXPECT_EQ(window->tabView()->size(), QSize(580, 600));
    }
}

TEST_F(SettingsWindowTest, TheOpenSettingsNotificationChoosesThePaneAndIgnoresAnythingElse) {
    // Created before the first notification is posted, since the controller has to receive the
    // request and remember the pane until its window exists.
    SettingsWindowController controller(services());
    // Posts a request carrying the given value under "pane". An empty std::any leaves the key out
    // altogether, which lets the loop below test a request without a pane.
    const auto post = [this](std::any pane) {
        Notification notification{std::string(openSettingsPaneNotification), {}};
        if (pane.has_value()) {
            notification.userInfo.emplace("pane", std::move(pane));
        }
        defaultCenter->post(notification);
    };
    // Asked for before the window exists: the window opens on it.
    post(std::string("about"));
    controller.showWindow();
    ASSERT_TRUE(controller.isWindowVisible());
    EXPECT_EQ(controller.windowTitle(), "Wendlo Settings — About");
    // With the window already open, the same notification switches the pane at once.
    post(std::string("shortcuts"));
    EXPECT_EQ(controller.selectedPane(), SettingsPane::shortcuts);
    // Four requests that must change nothing: an unknown name, a known name in the wrong case, a
    // value that is not a string, and no value. The title staying on Shortcuts also shows that a
    // bad request does not fall back to General.
    for (std::any ignored :
         {std::any(std::string("privacy")), std::any(std::string("General")), std::any(42), std::any()}) {
        post(ignored);
        EXPECT_EQ(controller.windowTitle(), "Wendlo Settings — Shortcuts");
    }
}

TEST_F(SettingsWindowTest, ControllerOperatesControlsOfTheShownPaneByLabel) {
    SettingsWindowController controller(services());
    // Before showWindow there are no controls to operate, so the call must report a failure with a
    // readable reason.
    EXPECT_EQ(failureText(controller.toggle("Show menu bar icon")), "the settings window is not open");
    controller.showWindow();
    // valueOr turns an unexpected failure into an empty string, so the comparison fails normally.
    // On success the text reports the state before and after the action.
    EXPECT_EQ(controller.toggle("Show menu bar icon").valueOr(""), "\"Show menu bar icon\": on → off");
    EXPECT_EQ(controller.pick("Card size", "Large").valueOr(""), "\"Card size\": Medium → Large");
    // A wrong option name is answered with the list of valid ones, in the order the picker shows
    // them.
    EXPECT_EQ(failureText(controller.pick("Card size", "Huge")),
              "\"Card size\" has no option \"Huge\" (Small, Medium, Large)");
    // The switch does exist, but on the Shortcuts pane. The lookup is limited to the pane in
    // front, and the message names that pane.
    EXPECT_EQ(failureText(controller.toggle("Cycle backward with Shift-Tab")),
              "the General pane has no switch \"Cycle backward with Shift-Tab\"");
    // Both successful changes must be in one record, and the failed calls must not have disturbed
    // them. The fragment spans two keys, so it also requires cardSize to be written directly
    // before menuBarIconVisible.
    EXPECT_THAT(storedRecord(), HasSubstr(R"("cardSize":"large","menuBarIconVisible":false)"));
}

} // namespace
} // namespace wendlo::testing
