/*
 * Opens real settings windows on simulated services and checks what they show: label texts, key
 * rows, buttons, heights and icon pixels. The X11 tests take the base fixture's services, swap in
 * the X11 wording and a settable source of held shortcuts, and build the window from that copy. A
 * report set on the source has to reach the notices of a window already open, and a click on a
 * notice's button has to come back to the source as a counted call. The remaining tests check how
 * the height is fitted to a screen and how the tab icons are drawn.
 */
#include "SettingsWindowFixture.h"
#include "platform/qt/HeldShortcutsNotice.h"
#include "platform/x11/X11DesktopWording.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

namespace wendlo::testing {
namespace {

// A source of held shortcuts whose report a test sets; it counts the re-checks asked of it.
class FakeHeldShortcuts final : public HeldShortcuts {
public:
    HeldShortcutsReport report() const override { return report_.get(); }
    // Only counts: the report stays as it is until the test calls set, so pressing Check Again
    // changes no notice by itself.
    void recheck() override { ++rechecks; }
    [[nodiscard]] Subscription observe(std::function<void(const HeldShortcutsReport&)> observer) override {
        return report_.observe(std::move(observer));
    }
    void set(HeldShortcutsReport report) { report_.set(std::move(report)); }
    int rechecks = 0;

private:
    ObservableValue<HeldShortcutsReport> report_;
};

// The settings window in an X11 desktop's words, with a source of held shortcuts.
class X11SettingsWindowTest : public SettingsWindowTest {
protected:
    SettingsWindow& openX11Window(SettingsPane pane) {
        // services() builds a new struct on each call, so the two changes below stay in this copy
        // and openWindow keeps the defaults.
        SettingsWindowServices x11 = services();
        x11.wording = &x11DesktopWording();
        x11.heldShortcuts = held;
        window = std::make_unique<SettingsWindow>(x11, pane);
        window->show();
        return *window;
    }
    std::shared_ptr<FakeHeldShortcuts> held = std::make_shared<FakeHeldShortcuts>();
};

TEST_F(X11SettingsWindowTest, TheShortcutsPaneNamesTheKeysAsALinuxDesktopDoes) {
    openX11Window(SettingsPane::shortcuts);
    QStringList keys;
    for (const ShortcutsPane::ShownRow& row : window->shortcutsPane()->shownRows()) {
        keys << row.keys;
    }
    // The whole list is compared, so row order and repeats count: Alt+Space and Esc each stand in
    // it twice.
    EXPECT_EQ(keys, QStringList({"Alt+Tab", "Alt+`", "Alt+Space", "Tab", "Shift+Tab", "← ↑ ↓ →",
                                 "release Alt", "Esc", "Alt+Space", "Tab ↑ ↓", "Enter", "Esc"}));
    clickSegment(SettingsPane::shortcuts, "Hold modifier", "Ctrl");
    EXPECT_EQ(window->shortcutsPane()->shownRows().front().keys, "Ctrl+Tab");
    // Row 6, counted from zero, is the one that read "release Alt" above; the new modifier has to
    // reach it as well as the chords.
    EXPECT_EQ(window->shortcutsPane()->shownRows()[6].keys, "release Ctrl");
    // On a string list, contains matches a whole entry, so a single label must hold exactly this
    // text.
    EXPECT_TRUE(
        labelTexts(SettingsPane::shortcuts)
            .contains("Drives the switcher shortcuts above. Ctrl takes Ctrl+Tab away from every browser "
                      "and terminal, which change tabs with it. Super isn't offered — the desktop keeps "
                      "it."));
}

// No button that opens macOS's System Settings: on X11 there is nothing behind it.
TEST_F(X11SettingsWindowTest, GeneralAndAboutShowNoButtonWithNothingBehindIt) {
    permissions->statuses[PermissionCapability::screenRecording] = PermissionGrantStatus::notGranted;
    openX11Window(SettingsPane::general);
    EXPECT_TRUE(labelTexts(SettingsPane::general).contains("System Tray"));
    EXPECT_TRUE(labelTexts(SettingsPane::general)
                    .contains("Live previews need the X server's Composite and RENDER extensions"));
    window->selectPane(SettingsPane::about);
    for (SettingsPane pane : {SettingsPane::general, SettingsPane::about}) {
        for (QPushButton* button : window->paneWidget(pane)->findChildren<QPushButton*>()) {
            // isHidden tells whether the button itself was hidden, not whether it can be seen, so
            // General's buttons are still checked while About is the selected pane.
            if (!button->isHidden()) {
                EXPECT_FALSE(button->text().contains("Settings…")) << button->text().toStdString();
                EXPECT_FALSE(button->text().isEmpty());
            }
        }
    }
    EXPECT_TRUE(labelTexts(SettingsPane::about).contains("Windows and shortcuts"));
    EXPECT_TRUE(labelTexts(SettingsPane::about).contains("Application ID"));
}

// Shown in both panes exactly while shortcuts are held, following the source; Check Again asks it.
TEST_F(X11SettingsWindowTest, HeldShortcutsAreToldInShortcutsAndAboutWhileTheyAreHeld) {
    openX11Window(SettingsPane::shortcuts);
    HeldShortcutsNotice* inShortcuts = window->shortcutsPane()->heldShortcutsNotice();
    HeldShortcutsNotice* inAbout = window->aboutPane()->heldShortcutsNotice();
    ASSERT_TRUE(inShortcuts && inAbout);
    EXPECT_TRUE(inShortcuts->isHidden() && inAbout->isHidden());

    // The second text names who keeps the keys and opens the summary; the third is shown
    // unchanged, line break included.
    held->set({{"Alt+Tab", "Alt+Space"}, "Openbox", "Remove them.\nThen press Check Again."});
    for (HeldShortcutsNotice* notice : {inShortcuts, inAbout}) {
        EXPECT_FALSE(notice->isHidden());
        EXPECT_EQ(notice->summaryText(),
                  "Openbox keeps Alt+Tab and Alt+Space for itself, so Wendlo never sees them.");
        EXPECT_EQ(notice->recipeText(), "Remove them.\nThen press Check Again.");
    }
    QTest::mouseClick(inShortcuts->recheckButton(), Qt::LeftButton);
    // Exactly one, so neither opening the window nor setting a report may ask for a re-check.
    EXPECT_EQ(held->rechecks, 1);

    // With no name given, the summary falls back to "The window manager", and a single key stands
    // without "and".
    held->set({{"Alt+Tab"}, "", ""});
    EXPECT_EQ(inAbout->summaryText(),
              "The window manager keeps Alt+Tab for itself, so Wendlo never sees them.");
    held->set({});
    EXPECT_TRUE(inShortcuts->isHidden() && inAbout->isHidden());
}

TEST(SettingsWindowHeight, FullOnAScreenThatHoldsItElseWhatTheScreenLeaves) {
    EXPECT_EQ(SettingsWindow::fittedHeight(1200), 600);
    EXPECT_EQ(SettingsWindow::fittedHeight(600), 600);
    // 1080 / 2 - 28 is 512, and 472 is 40 less; a screen of exactly 600 loses nothing, since the
    // full height fits.
    EXPECT_EQ(SettingsWindow::fittedHeight(1080 / 2 - 28), 472) << "1080 pixels at scale 2, a 28-pixel panel";
    EXPECT_EQ(SettingsWindow::fittedHeight(200), SettingsWindow::minimumHeight);
}

// On a short screen every pane scrolls, and nothing runs past the window's edge.
TEST_F(SettingsWindowTest, OnAShortScreenEveryPaneScrolls) {
    openWindow(SettingsPane::general);
    window->fitToScreenHeight(1080 / 2 - 28);
    EXPECT_EQ(window->height(), 472);
    EXPECT_EQ(window->tabView()->height(), 472);
    for (SettingsPane pane : allSettingsPanes) {
        window->selectPane(pane);
        // Lets pending layout events run before the newly selected pane's scroll range and
        // position are read.
        QApplication::processEvents();
        const auto* area = qobject_cast<QScrollArea*>(window->paneWidget(pane));
        if (!area) {
            area = window->paneWidget(pane)->findChild<QScrollArea*>();
        }
        ASSERT_TRUE(area) << paneTitle(pane);
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << paneTitle(pane);
        EXPECT_LE(area->mapTo(window.get(), QPoint(0, area->height())).y(), window->height());
    }
}

// Each tab shows its pane's symbol: dark on the unselected tabs, white on the selected one.
TEST_F(SettingsWindowTest, EachTabShowsItsSymbol) {
    openWindow(SettingsPane::general);
    // Counts the icon's pixels as a pair, dark first and white second. Pixels with alpha 128 or
    // less are left out; of the rest, a lightness above 200 is white and anything else dark, so an
    // opaque pixel of lightness 200 counts as dark.
    const auto inkOf = [](const QIcon& icon, QIcon::State state) {
        const QImage image = icon.pixmap(QSize(14, 14), QIcon::Normal, state).toImage();
        int dark = 0, white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() > 128) {
                    (pixel.lightness() > 200 ? white : dark) += 1;
                }
            }
        }
        return std::pair{dark, white};
    };
    for (int index = 0; index < window->tabView()->count(); ++index) {
        const QIcon icon = window->tabView()->tabIcon(index);
        ASSERT_FALSE(icon.isNull()) << index;
        EXPECT_GT(inkOf(icon, QIcon::Off).first, 10) << index;
        EXPECT_GT(inkOf(icon, QIcon::On).second, 10) << index;
    }
}

} // namespace
} // namespace wendlo::testing
