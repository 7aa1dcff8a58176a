#include "windows/WindowCorrelation.h"

#include <gtest/gtest.h>
#include <limits>

namespace wendlo {
namespace {

// Any copyable handle serves; a plain number makes the pairings easy to read.
using Correlation = WindowCorrelation<int>;
using Snapshot = Correlation::Snapshot;

constexpr ProcessIdentifier ownProcess = 1;
constexpr ProcessIdentifier browser = 200;

CoreGraphicsWindowListEntry entry(WindowIdentifier identifier, std::optional<std::string> title,
                                  Rect bounds = Rect::make(100, 100, 800, 600),
                                  ProcessIdentifier process = browser) {
    CoreGraphicsWindowListEntry made;
    made.windowIdentifier = identifier;
    made.owningProcessIdentifier = process;
    made.owningApplicationName = "Browser";
    made.windowTitle = std::move(title);
    made.bounds = bounds;
    return made;
}

Snapshot snapshot(int handle, std::optional<std::string> title,
                  std::optional<Rect> frame = Rect::make(100, 100, 800, 600),
                  std::optional<std::string> subrole = "AXStandardWindow",
                  std::optional<bool> minimized = false) {
    return Snapshot{handle, std::move(title), frame, std::move(subrole), minimized};
}

Correlation standardCorrelation() {
    return Correlation(ownProcess, 2.0, 40.0);
}

std::vector<int> pairedHandles(const WindowCorrelationResult<int>& result) {
    std::vector<int> handles;
    for (const auto& window : result.correlatedWindows) {
        handles.push_back(window.accessibilitySnapshot.elementHandle);
    }
    return handles;
}

std::optional<WindowExclusionReason> reasonFor(const CoreGraphicsWindowListEntry& candidate,
                                               const Correlation::SnapshotsByProcess& snapshots) {
    const auto result = standardCorrelation().correlate({candidate}, snapshots);
    if (result.excludedEntries.empty()) {
        return std::nullopt;
    }
    return result.excludedEntries.front().exclusionReason;
}

TEST(WindowExclusionReason, DescriptionsAreTheLoggedTexts) {
    const std::pair<WindowExclusionReason, std::string_view> expected[] = {
        {WindowExclusionReason::ownedByCurrentProcess, "owned by the current process"},
        {WindowExclusionReason::nonZeroWindowLayer, "not on the standard window layer"},
        {WindowExclusionReason::fullyTransparent, "fully transparent"},
        {WindowExclusionReason::belowMinimumSize, "below the minimum switchable size"},
        {WindowExclusionReason::untitledWithoutAccessibilityPairing,
         "untitled and unpaired with any Accessibility window"},
        {WindowExclusionReason::missingAccessibilityPairing, "unpaired with any Accessibility window"},
        {WindowExclusionReason::nonStandardSubrole, "Accessibility subrole is not a standard window"},
    };
    for (const auto& [reason, text] : expected) {
        EXPECT_EQ(description(reason), text);
    }
}

struct FilterCase {
    const char* name;
    CoreGraphicsWindowListEntry entry;
    std::optional<WindowExclusionReason> expected;
};

CoreGraphicsWindowListEntry with(CoreGraphicsWindowListEntry base, auto change) {
    change(base);
    return base;
}

TEST(WindowCorrelation, FirstApplicableFilterDecides) {
    const Correlation::SnapshotsByProcess snapshots{{browser, {snapshot(1, "Inbox")}},
                                                    {ownProcess, {snapshot(9, "Inbox")}}};
    const auto base = entry(10, "Inbox");
    const FilterCase cases[] = {
        {"own window even when transparent, tiny and layered",
         with(base,
              [](auto& e) {
                  e.owningProcessIdentifier = ownProcess;
                  e.windowLayer = 3;
                  e.alphaValue = 0;
                  e.bounds = Rect::make(0, 0, 5, 5);
              }),
         WindowExclusionReason::ownedByCurrentProcess},
        {"layer before transparency", with(base, [](auto& e) { e.windowLayer = 25, e.alphaValue = 0; }),
         WindowExclusionReason::nonZeroWindowLayer},
        {"negative layer", with(base, [](auto& e) { e.windowLayer = -20; }),
         WindowExclusionReason::nonZeroWindowLayer},
        {"transparency before size",
         with(base, [](auto& e) { e.alphaValue = 0, e.bounds = Rect::make(100, 100, 5, 5); }),
         WindowExclusionReason::fullyTransparent},
        {"nearly transparent passes", with(base, [](auto& e) { e.alphaValue = 0.01; }), std::nullopt},
        {"exactly the minimum passes", with(base, [](auto& e) { e.bounds = Rect::make(100, 100, 40, 40); }),
         std::nullopt},
        {"narrow", with(base, [](auto& e) { e.bounds = Rect::make(100, 100, 39.9, 400); }),
         WindowExclusionReason::belowMinimumSize},
        {"low", with(base, [](auto& e) { e.bounds = Rect::make(100, 100, 400, 39.9); }),
         WindowExclusionReason::belowMinimumSize},
        {"negative size counts by magnitude",
         with(base, [](auto& e) { e.bounds = Rect::make(900, 700, -800, -600); }), std::nullopt},
    };
    for (const FilterCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every case pairs by title when it passes the filters, whatever its frame.
        EXPECT_EQ(reasonFor(testCase.entry, snapshots), testCase.expected);
    }
}

TEST(WindowCorrelation, ProcessWithoutSnapshotsLosesEveryEligibleEntry) {
    const auto result =
        standardCorrelation().correlate({entry(1, "Inbox"), entry(2, std::nullopt), entry(3, ""),
                                         entry(4, "Tooltip", Rect::make(0, 0, 10, 10))},
                                        {});
    ASSERT_TRUE(result.correlatedWindows.empty());
    std::vector<WindowExclusionReason> reasons;
    for (const auto& excluded : result.excludedEntries) {
        reasons.push_back(excluded.exclusionReason);
    }
    EXPECT_EQ(reasons, (std::vector{WindowExclusionReason::missingAccessibilityPairing,
                                    WindowExclusionReason::untitledWithoutAccessibilityPairing,
                                    WindowExclusionReason::untitledWithoutAccessibilityPairing,
                                    WindowExclusionReason::belowMinimumSize}));
}

TEST(WindowCorrelation, FrameToleranceIsInclusiveAndOnlyTheTitleReachesFurther) {
    const Rect bounds = Rect::make(100, 100, 800, 600);
    const Rect twoOff = Rect::make(102, 98, 802, 598);
    const Rect slightlyMore = Rect::make(102.01, 100, 800, 600);
    EXPECT_EQ(pairedHandles(standardCorrelation().correlate({entry(1, std::nullopt, bounds)},
                                                            {{browser, {snapshot(7, "A", twoOff)}}})),
              std::vector{7});
    EXPECT_TRUE(
        standardCorrelation()
            .correlate({entry(1, std::nullopt, bounds)}, {{browser, {snapshot(7, "A", slightlyMore)}}})
            .correlatedWindows.empty());
    EXPECT_EQ(pairedHandles(standardCorrelation().correlate({entry(1, "A", bounds)},
                                                            {{browser, {snapshot(7, "A", slightlyMore)}}})),
              std::vector{7});
    // The title fallback also reaches snapshots whose frame could not be read.
    EXPECT_EQ(pairedHandles(standardCorrelation().correlate({entry(1, "A", bounds)},
                                                            {{browser, {snapshot(7, "A", std::nullopt)}}})),
              std::vector{7});
}

TEST(WindowCorrelation, NotANumberNeverMatchesByFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto result = standardCorrelation().correlate(
        {entry(1, std::nullopt, Rect::make(100, 100, 800, 600))},
        {{browser, {snapshot(7, std::nullopt, Rect::make(nan, 100, 800, 600))}}});
    EXPECT_TRUE(result.correlatedWindows.empty());
}

TEST(WindowCorrelation, TiesGoToTheMatchingTitleThenTheFirstListedAndEachSnapshotPairsOnce) {
    const Correlation::SnapshotsByProcess snapshots{
        {browser, {snapshot(1, "Downloads", Rect::make(101, 100, 800, 600)), snapshot(2, "Inbox")}}};
    const auto titled = standardCorrelation().correlate({entry(10, "Inbox"), entry(11, "Inbox")}, snapshots);
    EXPECT_EQ(pairedHandles(titled), (std::vector{2, 1}));
    EXPECT_EQ(titled.correlatedWindows[1].resolvedWindowTitle, "Inbox");

    const auto untitled =
        standardCorrelation().correlate({entry(10, std::nullopt), entry(11, std::nullopt)}, snapshots);
    EXPECT_EQ(pairedHandles(untitled), (std::vector{1, 2}));

    const auto third = standardCorrelation().correlate(
        {entry(10, "Inbox"), entry(11, "Inbox"), entry(12, "Inbox")}, snapshots);
    ASSERT_EQ(third.excludedEntries.size(), 1u);
    EXPECT_EQ(
        third.excludedEntries[0],
        (ExcludedWindowListEntry{entry(12, "Inbox"), WindowExclusionReason::missingAccessibilityPairing}));
}

TEST(WindowCorrelation, ClaimsArePerProcess) {
    const auto other = entry(11, "Inbox", Rect::make(100, 100, 800, 600), 300);
    const auto result = standardCorrelation().correlate(
        {entry(10, "Inbox"), other}, {{browser, {snapshot(1, "Inbox")}}, {300, {snapshot(2, "Inbox")}}});
    EXPECT_EQ(pairedHandles(result), (std::vector{1, 2}));
}

TEST(WindowCorrelation, TitleResolvesFromTheEntryThenTheSnapshot) {
    struct TitleCase {
        std::optional<std::string> entryTitle;
        std::optional<std::string> snapshotTitle;
        std::string resolved;
    };
    const TitleCase cases[] = {
        {"Entry", "Snapshot", "Entry"},
        {std::nullopt, "Snapshot", "Snapshot"},
        {"", "Snapshot", "Snapshot"},
        {std::nullopt, std::nullopt, ""},
        {"", "", ""},
    };
    for (const TitleCase& testCase : cases) {
        const auto result = standardCorrelation().correlate(
            {entry(1, testCase.entryTitle)}, {{browser, {snapshot(5, testCase.snapshotTitle)}}});
        ASSERT_EQ(result.correlatedWindows.size(), 1u);
        EXPECT_EQ(result.correlatedWindows[0].resolvedWindowTitle, testCase.resolved);
    }
}

TEST(WindowCorrelation, NonStandardSubroleExcludesAndKeepsTheSnapshotClaimed) {
    const auto dialog = standardCorrelation().correlate(
        {entry(1, std::nullopt), entry(2, std::nullopt)},
        {{browser, {snapshot(5, "Save", Rect::make(100, 100, 800, 600), "AXDialog")}}});
    ASSERT_EQ(dialog.excludedEntries.size(), 2u);
    EXPECT_EQ(dialog.excludedEntries[0].exclusionReason, WindowExclusionReason::nonStandardSubrole);
    EXPECT_EQ(dialog.excludedEntries[1].exclusionReason,
              WindowExclusionReason::untitledWithoutAccessibilityPairing);

    const auto noSubrole = standardCorrelation().correlate(
        {entry(1, "Inbox")},
        {{browser, {snapshot(5, "Inbox", Rect::make(100, 100, 800, 600), std::nullopt)}}});
    EXPECT_EQ(pairedHandles(noSubrole), std::vector{5});
}

TEST(WindowCorrelation, MinimisedStateComesFromTheSnapshotAndDefaultsToFalse) {
    const Rect bounds = Rect::make(100, 100, 800, 600);
    const auto result =
        standardCorrelation().correlate({entry(1, "A"), entry(2, "B"), entry(3, "C")},
                                        {{browser,
                                          {snapshot(5, "A", bounds, "AXStandardWindow", true),
                                           snapshot(6, "B", bounds, "AXStandardWindow", std::nullopt),
                                           snapshot(7, "C", bounds, "AXStandardWindow", false)}}});
    ASSERT_EQ(result.correlatedWindows.size(), 3u);
    EXPECT_TRUE(result.correlatedWindows[0].isMinimized);
    EXPECT_FALSE(result.correlatedWindows[1].isMinimized);
    EXPECT_FALSE(result.correlatedWindows[2].isMinimized);
    EXPECT_EQ(result.correlatedWindows[0].windowListEntry, entry(1, "A"));
}

TEST(WindowCorrelation, KeepsInputOrderAndIsDeterministic) {
    std::vector<CoreGraphicsWindowListEntry> entries;
    std::vector<Snapshot> snapshots;
    for (WindowIdentifier identifier = 1; identifier <= 20; ++identifier) {
        const Rect bounds = Rect::make(10.0 * identifier, 0, 400, 300);
        auto made =
            entry(identifier, identifier % 3 ? std::optional<std::string>("W") : std::nullopt, bounds);
        made.windowLayer = identifier % 7 == 0 ? 3 : 0;
        entries.push_back(made);
        if (identifier % 4) {
            snapshots.push_back(snapshot(static_cast<int>(identifier), "W", bounds));
        }
    }
    const Correlation::SnapshotsByProcess byProcess{{browser, snapshots}};
    const auto first = standardCorrelation().correlate(entries, byProcess);
    const auto second = standardCorrelation().correlate(entries, byProcess);
    EXPECT_EQ(first.correlatedWindows.size() + first.excludedEntries.size(), entries.size());
    EXPECT_EQ(pairedHandles(first), pairedHandles(second));
    EXPECT_EQ(first.excludedEntries, second.excludedEntries);
    for (std::size_t index = 1; index < first.correlatedWindows.size(); ++index) {
        EXPECT_LT(first.correlatedWindows[index - 1].windowListEntry.windowIdentifier,
                  first.correlatedWindows[index].windowListEntry.windowIdentifier);
    }
    EXPECT_TRUE(standardCorrelation().correlate({}, byProcess).correlatedWindows.empty());
}

} // namespace
} // namespace wendlo
