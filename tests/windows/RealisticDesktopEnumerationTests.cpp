/*
 * Builds a simulated desktop of nine processes and checks what enumerateSwitchableWindows makes of
 * it: the windows it returns, the reasons it logs for the others, and the calls and time it
 * spends. SetUp runs before each test and combines ordinary windows with ones that fail on layer,
 * subrole, size, transparency, ownership or pairing. The order of the addWindow calls is the
 * window-list order, which both the results and the skip messages follow, so moving a call changes
 * what the first test must expect.
 */
#include "WindowEnumerationFixture.h"

namespace wendlo::testing {
namespace {

constexpr ProcessIdentifier browser = 101, editor = 102, menuWidget = 103, shade = 104, legacy = 105,
                            frozen = 106, finder = 107, notes = 108;

// A working desktop with everything the window list holds besides the windows a user switches to.
class RealisticDesktopEnumeration : public WindowEnumerationFixture {
protected:
    void SetUp() override {
        const ProcessIdentifier own = session.desktop->currentProcessIdentifier();
        // The program's own process does not answer, so any read of it would show on the clock.
        addApplication(own, "Wendlo").respondsToAccessibility = false;
        addApplication(browser, "Browser");
        addApplication(editor, "Editor");
        addApplication(menuWidget, "Menu Widget");
        addApplication(shade, "Shade");
        addApplication(legacy, "Legacy App").exposesWindowsToAccessibility = false;
        addApplication(frozen, "Frozen").respondsToAccessibility = false;
        addApplication(finder, "Finder");
        // Hiding an application does not make its windows unswitchable: window 80 is still
        // expected in the result.
        addApplication(notes, "Notes").isHidden = true;

        // The two frames differ by 1.5 points in x and by 1 in y, width and height. The window
        // must be paired with its Accessibility counterpart all the same.
        addWindow(10, browser, "Inbox", Rect::make(0, 25, 1200, 800)).accessibilityFrame =
            Rect::make(1.5, 26, 1199, 801);
        addWindow(1, own, "Wendlo Settings", Rect::make(100, 100, 600, 400));
        nonAccessible(addWindow(30, menuWidget, "", Rect::make(1500, 0, 24, 22))).layer = 25;
        nonAccessible(addWindow(21, editor, "", Rect::make(300, 300, 120, 24))).layer = 19;
        // Has an Accessibility counterpart and a standard layer, so its subrole is what rules it
        // out.
        addWindow(22, editor, "Save changes?", Rect::make(400, 300, 480, 200)).subrole = "AXDialog";
        // Fails on both layer and subrole. The expected log names the layer, so that reason takes
        // precedence.
        auto& palette = addWindow(23, editor, "Colors", Rect::make(1300, 100, 220, 400));
        palette.layer = 3;
        palette.subrole = "AXFloatingWindow";
        addWindow(20, editor, "notes.txt", Rect::make(200, 80, 1000, 700));
        // Has no Accessibility counterpart either, yet the log must give its size as the reason,
        // just as it gives transparency for window 40. Both reasons take precedence over missing
        // pairing.
        nonAccessible(addWindow(24, editor, "", Rect::make(0, 0, 20, 20)));
        nonAccessible(addWindow(40, shade, "", Rect::make(0, 0, 1920, 1080))).alpha = 0;
        // The window list has no title for this window, so the expected "Docs" has to come from
        // Accessibility.
        addWindow(11, browser, "", Rect::make(50, 60, 900, 700)).accessibilityTitle = "Docs";
        addWindow(50, legacy, "Main", Rect::make(500, 500, 640, 480));
        addWindow(60, frozen, "Busy", Rect::make(600, 200, 640, 480));
        addWindow(12, browser, "Recipes", Rect::make(80, 90, 1000, 700)).isMinimized = true;
        // Expected neither in the result nor in a skip message, and not counted: fifteen windows
        // are added here, but the log speaks of 14 entries.
        nonAccessible(addWindow(70, finder, "", Rect::make(0, 0, 1920, 1080))).isDesktopElement = true;
        addWindow(80, notes, "Shopping list", Rect::make(300, 200, 500, 600));
    }

    // Returns the window it was given, so a caller can set its layer or alpha in the same
    // statement.
    static SimulatedWindow& nonAccessible(SimulatedWindow& window) {
        window.isAccessible = false;
        return window;
    }
};

TEST_F(RealisticDesktopEnumeration, ListsExactlyTheSwitchableWindowsInWindowListOrder) {
    const Date before = session.runLoop->now();
    const auto windows = service.enumerateSwitchableWindows();

    EXPECT_EQ(identifiers(windows), (std::vector<WindowIdentifier>{10, 20, 11, 12, 80}));
    struct Expected {
        std::string application;
        std::string title;
        bool minimized;
    };
    const Expected expected[] = {{"Browser", "Inbox", false},
                                 {"Editor", "notes.txt", false},
                                 {"Browser", "Docs", false},
                                 {"Browser", "Recipes", true},
                                 {"Notes", "Shopping list", false}};
    ASSERT_EQ(windows.size(), std::size(expected));
    for (std::size_t index = 0; index < windows.size(); ++index) {
        SCOPED_TRACE(windows[index].windowIdentifier);
        EXPECT_EQ(windows[index].owningApplicationName, expected[index].application);
        EXPECT_EQ(windows[index].windowTitle, expected[index].title);
        EXPECT_EQ(windows[index].isMinimized, expected[index].minimized);
        EXPECT_EQ(windows[index].lastFocusedTimestamp, Date::distantPast());
        EXPECT_EQ(windows[index].accessibilityElement.underlyingElement(),
                  elementOf(windows[index].windowIdentifier));
        EXPECT_EQ(windows[index].accessibilityElement.underlyingElement().messagingTimeout(), 0.25);
    }
    // The window server's bounds, not the Accessibility frame that differs by a point and a half.
    EXPECT_EQ(windows[0].screenFrame, Rect::make(0, 25, 1200, 800));

    // Process messages come first, then the skips, then the total: 5 listed plus 9 skipped makes
    // 14. Processes 103 and 104 have no Accessibility windows either but get no message, so an
    // empty answer is not treated as a failed read. 105 and 106 report the same error, yet 106
    // alone is put off for 30 seconds.
    EXPECT_EQ(enumerationLog(),
              (std::vector<std::string>{
                  "Process 105 exposed no readable Accessibility windows (AXError -25204)",
                  "Process 106 exposed no readable Accessibility windows (AXError -25204)",
                  "Process 106 does not answer Accessibility; skipping its windows for 30 seconds",
                  "Skipped window 1 of process 1: owned by the current process",
                  "Skipped window 30 of process 103: not on the standard window layer",
                  "Skipped window 21 of process 102: not on the standard window layer",
                  "Skipped window 22 of process 102: Accessibility subrole is not a standard window",
                  "Skipped window 23 of process 102: not on the standard window layer",
                  "Skipped window 24 of process 102: below the minimum switchable size",
                  "Skipped window 40 of process 104: fully transparent",
                  "Skipped window 50 of process 105: unpaired with any Accessibility window",
                  "Skipped window 60 of process 106: unpaired with any Accessibility window",
                  "Enumerated 5 switchable windows from 14 window list entries (9 skipped)",
              }));
    for (const LogRecord& record : session.log->records()) {
        EXPECT_EQ(record.level, LogLevel::debug) << record.text;
    }
    // Only the unresponsive application's one "AXWindows" read cost its messaging timeout.
    EXPECT_DOUBLE_EQ(session.runLoop->now().secondsSince(before), 0.25);
}

// Eight other applications exist, but Finder owns just the desktop element, which leaves seven
// processes to read. Their Accessibility windows are 10, 11, 12, 20, 22, 23 and 80, so the dialog
// and the palette cost reads even though they are skipped. The total is 7 + 35 = 42.
TEST_F(RealisticDesktopEnumeration, MakesOnlyTheCallsItNeeds) {
    session.accessibility->resetCallCounts();
    service.enumerateSwitchableWindows();
    EXPECT_EQ(windowServer->callCount(), 2u);
    // One "AXWindows" read for each of the seven other processes, five reads for each of the seven
    // Accessibility windows they expose.
    EXPECT_EQ(session.accessibility->callCounts().attributeReads, 7u + 7u * 5u);
    // Enumeration has to be a pure read: a write or an action could change the windows of other
    // programs.
    EXPECT_EQ(session.accessibility->callCounts().attributeWrites, 0u);
    EXPECT_EQ(session.accessibility->callCounts().actions, 0u);
}

TEST_F(RealisticDesktopEnumeration, WithoutAccessibilityTrustNothingIsSwitchable) {
    session.desktop->setAccessibilityTrusted(false);
    EXPECT_TRUE(service.enumerateSwitchableWindows().empty());
    // The browser owns three windows but the message appears once, because the failing read is
    // made per process and not per window.
    EXPECT_EQ(session.log->count("Process 101 exposed no readable Accessibility windows (AXError -25211)"),
              1u);
    // The window list can still be read without trust, so the 14 entries remain. The five windows
    // listed otherwise join the nine skipped ones.
    EXPECT_EQ(session.log->count("Enumerated 0 switchable windows from 14 window list entries (14 skipped)"),
              1u);
}

} // namespace
} // namespace wendlo::testing
