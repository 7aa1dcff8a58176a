/*
 * Checks how the enumeration service joins the window server's two lists, on-screen and complete,
 * with the windows that Accessibility reports for each process. The fixture supplies a simulated
 * session, the service and a window server whose lists and entries can be overridden. Tests damage
 * one input at a time, then compare the identifiers returned and the lines logged. The last group
 * freezes applications and measures on the simulated clock how long an enumeration waits for them.
 */
#include "WindowEnumerationFixture.h"
#include "platform/EventTap.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace wendlo::testing {
namespace {

constexpr ProcessIdentifier browser = 101;
// These values choose which of the two lists an override applies to, and they reappear in the
// expected error lines, as in "for options 17".
constexpr std::uint32_t onScreenOptions = 17;
constexpr std::uint32_t completeOptions = 16;

// Starts each test with three browser windows. Windows 10 and 11 are on screen; 12 is minimised
// and comes from the complete list alone, so a result without 12 shows that the complete list gave
// nothing.
class EnumerationService : public WindowEnumerationFixture {
protected:
    void SetUp() override {
        addApplication(browser, "Browser");
        addWindow(10, browser, "Inbox", Rect::make(0, 0, 800, 600));
        addWindow(11, browser, "Drafts", Rect::make(50, 50, 800, 600));
        addWindow(12, browser, "Recipes", Rect::make(90, 90, 800, 600)).isMinimized = true;
    }

    std::string skippedEntryLine = "Skipped a window list entry missing its identifier, owner, or bounds";
};

TEST_F(EnumerationService, OnScreenWindowsComeFirstAndOnceEach) {
    // A duplicate of an on-screen window and a duplicate within the complete list itself.
    const auto duplicate = [](WindowIdentifier identifier) {
        return CFValue::dictionary({
            {"kCGWindowNumber", CFValue::integer(identifier)},
            {"kCGWindowOwnerPID", CFValue::integer(browser)},
            {"kCGWindowBounds", rectangleDictionaryRepresentation(Rect::make(0, 0, 800, 600))},
        });
    };
    windowServer->appendRawEntry(completeOptions, duplicate(10));
    windowServer->appendRawEntry(completeOptions, duplicate(12));
    const auto windows = service.enumerateSwitchableWindows();
    EXPECT_EQ(identifiers(windows), (std::vector<WindowIdentifier>{10, 11, 12}));
    EXPECT_TRUE(windows[2].isMinimized);
    // The appended duplicates are neither among the 3 entries nor among the skipped ones: they are
    // dropped before the totals are made.
    EXPECT_EQ(session.log->count("Enumerated 3 switchable windows from 3 window list entries (0 skipped)"),
              1u);
}

TEST_F(EnumerationService, UnusableWindowListsContributeNothing) {
    // An absent list leaves the simulated one in place, while CFValue::null() makes the window
    // server return nothing; the two must not be confused when adding a case.
    struct ListCase {
        const char* name;
        std::optional<CFValue> onScreen;
        std::optional<CFValue> complete;
        std::vector<WindowIdentifier> expected;
        std::vector<std::string> errors;
    };
    // An array as expected, but its one element is a string, so the list as a whole is rejected.
    const CFValue notADictionary = CFValue::array({CFValue::string("kCGWindowNumber")});
    const ListCase cases[] = {
        {"on-screen list null",
         CFValue::null(),
         std::nullopt,
         {10, 11, 12},
         {"CGWindowListCopyWindowInfo returned nothing for options 17"}},
        {"complete list not an array",
         std::nullopt,
         CFValue::string("windows"),
         {10, 11},
         {"CGWindowListCopyWindowInfo returned nothing for options 16"}},
        {"an element that is no dictionary spoils its list",
         notADictionary,
         std::nullopt,
         {10, 11, 12},
         {"CGWindowListCopyWindowInfo returned nothing for options 17"}},
        {"an empty complete list is not a failure", std::nullopt, CFValue::array({}), {10, 11}, {}},
        {"both lists unusable",
         CFValue::null(),
         CFValue::array({}),
         {},
         {"CGWindowListCopyWindowInfo returned nothing for options 17",
          "CoreGraphics window list is empty; returning no switchable windows"}},
    };
    for (const ListCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        session.log->clear();
        // Without this, a list replaced by one case would still be in force in the next.
        windowServer->clearOverrides();
        if (testCase.onScreen) {
            windowServer->overrideResponse(onScreenOptions, *testCase.onScreen);
        }
        if (testCase.complete) {
            windowServer->overrideResponse(completeOptions, *testCase.complete);
        }
        const auto windows = service.enumerateSwitchableWindows();
        EXPECT_EQ(identifiers(windows), testCase.expected);
        std::vector<std::string> errors;
        for (const LogRecord& record : session.log->records()) {
            // Only errors are compared, so lines at other levels can change without breaking the
            // cases.
            if (record.level == LogLevel::error) {
                errors.push_back(record.text);
            }
        }
        EXPECT_EQ(errors, testCase.errors);
    }
}

TEST_F(EnumerationService, DictionariesMissingAnEssentialKeyAreSkipped) {
    // Without a value the key is removed from the entry; otherwise its value is replaced.
    struct KeyCase {
        const char* key;
        std::optional<CFValue> value;
    };
    // Each essential key is tried missing and with the wrong type. The NaN is a number but no
    // identifier, true is not taken for a process, and the bounds with X and Y lack a size.
    const KeyCase cases[] = {
        {"kCGWindowNumber", std::nullopt},
        {"kCGWindowNumber", CFValue::string("10")},
        {"kCGWindowNumber", CFValue::floatingPoint(std::numeric_limits<double>::quiet_NaN())},
        {"kCGWindowOwnerPID", std::nullopt},
        {"kCGWindowOwnerPID", CFValue::boolean(true)},
        {"kCGWindowBounds", std::nullopt},
        {"kCGWindowBounds", CFValue::dictionary({{"X", CFValue::integer(0)}, {"Y", CFValue::integer(0)}})},
        {"kCGWindowBounds", CFValue::string("{{0, 0}, {800, 600}}")},
    };
    for (const KeyCase& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        session.log->clear();
        windowServer->clearOverrides();
        // Changes window 10 wherever it is listed, and it is in both lists, so one damaged key is
        // met twice.
        windowServer->overrideEntryValue(10, testCase.key, testCase.value);
        EXPECT_EQ(identifiers(service.enumerateSwitchableWindows()), (std::vector<WindowIdentifier>{11, 12}));
        // Once in each list.
        EXPECT_EQ(session.log->count(skippedEntryLine), 2u);
    }
}

TEST_F(EnumerationService, OptionalKeysFallBackToTheirDefaults) {
    windowServer->overrideEntryValue(10, "kCGWindowLayer", std::nullopt);
    windowServer->overrideEntryValue(10, "kCGWindowAlpha", std::nullopt);
    // A value of the wrong type is treated as a missing one, not converted: the strings "3" and
    // "0" are not read as a layer and an alpha, and window 11 stays in the result.
    windowServer->overrideEntryValue(11, "kCGWindowLayer", CFValue::string("3"));
    windowServer->overrideEntryValue(11, "kCGWindowAlpha", CFValue::string("0"));
    windowServer->overrideEntryValue(11, "kCGWindowName", CFValue::integer(7));
    // A floating-point number is accepted as an identifier when it is whole, so 12.0 still means
    // window 12.
    windowServer->overrideEntryValue(12, "kCGWindowNumber", CFValue::floatingPoint(12.0));
    const auto windows = service.enumerateSwitchableWindows();
    EXPECT_EQ(identifiers(windows), (std::vector<WindowIdentifier>{10, 11, 12}));
    // The mistyped name counts as no name: the Accessibility title stands in.
    EXPECT_EQ(windows[1].windowTitle, "Drafts");
    EXPECT_EQ(session.log->count(skippedEntryLine), 0u);
}

// Follows the choice of name: the application's own name first, then the window server's owner
// name, then a fixed text.
TEST_F(EnumerationService, ApplicationNamesResolveOncePerProcess) {
    constexpr ProcessIdentifier unknown = 300, nameless = 301, emptyName = 302;
    addApplication(unknown, std::nullopt);
    for (WindowIdentifier identifier = 100; identifier < 110; ++identifier) {
        // The frames lie 10 apart (x = 1000, 1010 up to 1090) and the titles differ, so each
        // window can be paired with its own Accessibility element.
        addWindow(identifier, unknown, "Window " + std::to_string(identifier),
                  Rect::make(10.0 * identifier, 0, 400, 300));
    }
    addApplication(nameless, std::nullopt);
    addWindow(200, nameless, "Helper", Rect::make(0, 500, 400, 300));
    windowServer->overrideEntryValue(200, "kCGWindowOwnerName", CFValue::string("helperd"));
    // An empty name is still a name: it is kept as it is and "blankd" is not used, unlike the
    // absent name above.
    addApplication(emptyName, "");
    addWindow(210, emptyName, "Blank", Rect::make(0, 600, 400, 300));
    windowServer->overrideEntryValue(210, "kCGWindowOwnerName", CFValue::string("blankd"));
    // The window server's name is only the last resort.
    windowServer->overrideEntryValue(10, "kCGWindowOwnerName", CFValue::string("browserd"));

    const auto windows = service.enumerateSwitchableWindows();
    std::map<ProcessIdentifier, std::set<std::string>> names;
    for (const SwitchableWindow& window : windows) {
        // Gathers the names in a set per process, so windows of one process that disagreed would
        // show up as a second entry.
        names[window.owningProcessIdentifier].insert(window.owningApplicationName);
    }
    // Three browser windows, ten of the unknown process and one each of the other two: 3 + 10 + 1
    // + 1 = 15.
    ASSERT_EQ(windows.size(), 15u);
    EXPECT_EQ(names[browser], std::set<std::string>{"Browser"});
    EXPECT_EQ(names[unknown], std::set<std::string>{"Unknown application"});
    EXPECT_EQ(names[nameless], std::set<std::string>{"helperd"});
    EXPECT_EQ(names[emptyName], std::set<std::string>{""});
}

TEST_F(EnumerationService, UnreadableWindowsAttributeLeavesTheProcessUnpaired) {
    const AXUIElement application = SimulatedAccessibility::applicationElement(browser);
    // A read can fail in two ways here, by its error or by succeeding without a value, and both
    // give the same line with a different AXError number. A value that is no array has its own
    // line.
    struct AttributeCase {
        const char* name;
        AXError error;
        const char* stringValue; // none when null
        std::string line;
    };
    const AttributeCase cases[] = {
        {"no value", AXError::success, nullptr,
         "Process 101 exposed no readable Accessibility windows (AXError 0)"},
        {"an error", AXError::failure, nullptr,
         "Process 101 exposed no readable Accessibility windows (AXError -25200)"},
        {"not an array", AXError::success, "windows",
         "Process 101 returned a non-array Accessibility windows attribute"},
    };
    for (const AttributeCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        session.log->clear();
        AttributeValueResult result{testCase.error, std::nullopt};
        if (testCase.stringValue) {
            result.value = CFValue::string(testCase.stringValue);
        }
        session.accessibility->overrideAttribute(application, "AXWindows", result);
        // Pairing needs the process's Accessibility windows, so losing that one attribute removes
        // all three browser windows, though the window server still lists them.
        EXPECT_TRUE(service.enumerateSwitchableWindows().empty());
        EXPECT_EQ(session.log->count(testCase.line), 1u);
        EXPECT_EQ(
            session.log->count("Skipped window 10 of process 101: unpaired with any Accessibility window"),
            1u);
    }
}

TEST_F(EnumerationService, ElementsOfOtherTypesInTheWindowsArrayAreIgnored) {
    // The array holds a string, a point and one real element. Window 11 is paired through that
    // element; 10 and 12 have none left and drop out.
    session.accessibility->overrideAttribute(
        SimulatedAccessibility::applicationElement(browser), "AXWindows",
        {AXError::success, CFValue::array({CFValue::string("AXWindow"), CFValue::element(elementOf(11)),
                                           CFValue::accessibilityValue(AXValue::point({0, 0}))})});
    EXPECT_EQ(identifiers(service.enumerateSwitchableWindows()), (std::vector<WindowIdentifier>{11}));
}

TEST_F(EnumerationService, UnreadableWindowAttributesLeaveTheirFieldsAbsent) {
    // No frame: only the title can pair it. No readable minimised state: not minimised.
    session.accessibility->overrideAttribute(elementOf(12), "AXPosition",
                                             {AXError::cannotComplete, std::nullopt});
    // The integer 1 is not accepted in place of a boolean.
    session.accessibility->overrideAttribute(elementOf(12), "AXMinimized",
                                             {AXError::success, CFValue::integer(1)});
    // No subrole: accepted as a standard window.
    session.accessibility->overrideAttribute(elementOf(11), "AXSubrole", {AXError::noValue, std::nullopt});
    // The window server has no title and the Accessibility title is mistyped: paired by frame, untitled.
    windowServer->overrideEntryValue(10, "kCGWindowName", std::nullopt);
    session.accessibility->overrideAttribute(elementOf(10), "AXTitle",
                                             {AXError::success, CFValue::boolean(true)});

    const auto windows = service.enumerateSwitchableWindows();
    EXPECT_EQ(identifiers(windows), (std::vector<WindowIdentifier>{10, 11, 12}));
    EXPECT_EQ(windows[0].windowTitle, "");
    // Window 12 is minimised on the desktop, so false here shows that its mistyped attribute was
    // not converted.
    EXPECT_FALSE(windows[2].isMinimized);
}

TEST_F(EnumerationService, AFrameBeyondTheToleranceNeedsTheTitle) {
    // The window server still has x = 50, so the frames differ by 3, which is already too far. The
    // changed title does not equal "Drafts" either, and nothing is left to pair by.
    session.desktop->window(11)->accessibilityFrame = Rect::make(53, 50, 800, 600);
    session.desktop->window(11)->accessibilityTitle = "Drafts — Browser";
    const auto windows = service.enumerateSwitchableWindows();
    EXPECT_EQ(identifiers(windows), (std::vector<WindowIdentifier>{10, 12}));
    EXPECT_EQ(session.log->count("Skipped window 11 of process 101: unpaired with any Accessibility window"),
              1u);
}

} // namespace
} // namespace wendlo::testing

namespace wendlo::testing {
namespace {

TEST_F(EnumerationService, AMalformedDuplicateInTheCompleteListIsLoggedToo) {
    // The entry has no bounds. Although window 10 is already known, it is reported as skipped,
    // whereas a well-formed duplicate is dropped without a line.
    windowServer->appendRawEntry(completeOptions, CFValue::dictionary({
                                                      {"kCGWindowNumber", CFValue::integer(10)},
                                                      {"kCGWindowOwnerPID", CFValue::integer(browser)},
                                                  }));
    EXPECT_EQ(identifiers(service.enumerateSwitchableWindows()), (std::vector<WindowIdentifier>{10, 11, 12}));
    EXPECT_EQ(session.log->count(skippedEntryLine), 1u);
}

// Applications that do not answer cost their messaging timeout once, then are passed over until the
// cool-down has gone by; one call never waits much beyond its budget, whatever the desktop holds.
class UnresponsiveApplications : public EnumerationService {
protected:
    static constexpr ProcessIdentifier firstFrozen = 500;

    // Adds applications that do not answer, with one window each: freeze(50) gives processes 500
    // to 549 and windows 1000 to 1049.
    void freeze(int count) {
        for (int offset = 0; offset < count; ++offset) {
            const ProcessIdentifier process = firstFrozen + offset;
            addApplication(process, "Frozen").respondsToAccessibility = false;
            addWindow(1000 + static_cast<WindowIdentifier>(offset), process, "Frozen window");
        }
    }
    // Measures simulated time, so the result is the waiting charged by the simulation and does not
    // depend on the speed of the machine.
    double secondsTaken() {
        const Date start = session.runLoop->now();
        service.enumerateSwitchableWindows();
        return session.runLoop->now().secondsSince(start);
    }
    // Matches part of a line, for messages that carry a process number or other varying text.
    std::size_t linesContaining(std::string_view text) const {
        const std::vector<std::string> lines = enumerationLog();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};

TEST_F(UnresponsiveApplications, ATimedOutProcessIsSkippedUntilTheCoolDownPassesAndLoggedOnce) {
    freeze(1);
    // The first enumeration has to try the process and waits out one full messaging timeout, not
    // one for each attribute.
    EXPECT_DOUBLE_EQ(secondsTaken(), accessibilityMessagingTimeout);
    EXPECT_EQ(
        session.log->count("Process 500 does not answer Accessibility; skipping its windows for 30 seconds"),
        1u);
    EXPECT_DOUBLE_EQ(secondsTaken(), 0.0) << "its reads are skipped";
    EXPECT_EQ(identifiers(service.enumerateSwitchableWindows()), (std::vector<WindowIdentifier>{10, 11, 12}));

    // Moves the clock past the cool-down without running anything that is scheduled.
    session.runLoop->advanceClockWithoutRunning(
        AccessibilityWindowEnumerationService::unresponsiveProcessCoolDown);
    EXPECT_DOUBLE_EQ(secondsTaken(), accessibilityMessagingTimeout) << "tried once more after the cool-down";
    EXPECT_EQ(linesContaining("does not answer Accessibility"), 1u) << "logged once";

    // The retry above timed out as well and began another cool-down, so the clock has to move
    // again before the process is asked.
    session.runLoop->advanceClockWithoutRunning(
        AccessibilityWindowEnumerationService::unresponsiveProcessCoolDown);
    session.desktop->application(firstFrozen)->respondsToAccessibility = true;
    // Window 1000 is on screen and so comes before 12, which is added from the complete list.
    EXPECT_EQ(identifiers(service.enumerateSwitchableWindows()),
              (std::vector<WindowIdentifier>{10, 11, 1000, 12}));
    EXPECT_EQ(session.log->count("Process 500 answers Accessibility again"), 1u);
}

// With 50 frozen applications, waiting for each in one call would take 50 timeouts. The calls
// share the work instead: each stops when its budget is spent, and later ones pass over the
// processes already found frozen.
TEST_F(UnresponsiveApplications, OneCallStaysWithinItsBudgetAndTheFrontApplicationsAreReadFirst) {
    freeze(50);
    const double budget = AccessibilityWindowEnumerationService::accessibilityTimeBudget;
    for (int call = 0; call < 30; ++call) {
        const double taken = secondsTaken();
        // A read begun just before the budget runs out may still take its whole timeout, hence one
        // messaging timeout on top.
        EXPECT_LE(taken, budget + accessibilityMessagingTimeout) << "call " << call;
        // The stricter limit: an enumeration must also end before an event tap callback would time
        // out.
        EXPECT_LT(taken, eventTapCallbackTimeout);
    }
    // After 30 calls each of the 50 processes has been reached and logged exactly once, so the
    // budget does not keep the later ones from ever being tried.
    EXPECT_EQ(linesContaining("does not answer Accessibility"), 50u);
    EXPECT_GT(linesContaining("Enumeration out of time"), 0u);
    // The browser was added before the frozen applications, and its windows are still found in
    // full.
    EXPECT_EQ(identifiers(service.enumerateSwitchableWindows()), (std::vector<WindowIdentifier>{10, 11, 12}));
}

} // namespace
} // namespace wendlo::testing
