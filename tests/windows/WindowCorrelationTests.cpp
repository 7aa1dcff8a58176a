/*
 * Checks how window list entries are filtered and then paired with Accessibility snapshots of the
 * same process. Small builders make entries and snapshots that agree by default, so a test varies
 * just the property it examines and reads the outcome as paired handles or an exclusion reason.
 * Filters run first, then pairing by frame, then by title, and the subrole is judged last; claims
 * made by earlier entries affect later ones, so input order matters throughout. The last test
 * compares correlate with referencePairing, a second statement of the same rules, on random
 * desktops, and then checks that moved snapshots and judgeEach give the same outcome.
 */
#include "windows/WindowCorrelation.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace wendlo {
namespace {

// Any copyable handle serves; a plain number makes the pairings easy to read.
using Correlation = WindowCorrelation<int>;
using Snapshot = Correlation::Snapshot;

constexpr ProcessIdentifier ownProcess = 1;
// The random test numbers its processes upwards from here, 200 to 203, so they never collide with
// ownProcess.
constexpr ProcessIdentifier browser = 200;

// The default bounds equal the default frame in snapshot(), so an entry and a snapshot built
// without explicit geometry pair by frame even when their titles differ or are absent.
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

// The defaults describe an ordinary window that passes the subrole check. Passing std::nullopt for
// the frame, subrole or minimised state stands for an attribute that could not be read, which
// differs from leaving the argument out.
Snapshot snapshot(int handle, std::optional<std::string> title,
                  std::optional<Rect> frame = Rect::make(100, 100, 800, 600),
                  std::optional<std::string> subrole = "AXStandardWindow",
                  std::optional<bool> minimized = false) {
    return Snapshot{handle, std::move(title), frame, std::move(subrole), minimized};
}

Correlation standardCorrelation() {
    // The frame tolerance is 2.0 for each of x, y, width and height, and 40.0 is the smallest
    // width and height that passes. referencePairing spells both numbers out again, so a change
    // here has to be made there too.
    return Correlation(ownProcess, 2.0, 40.0);
}

// Handles come in the order of the correlated windows; excluded entries leave no gap, so a
// position in this list is not an index into the input.
std::vector<int> pairedHandles(const WindowCorrelationResult<int>& result) {
    std::vector<int> handles;
    for (const auto& window : result.correlatedWindows) {
        handles.push_back(window.accessibilitySnapshot.elementHandle);
    }
    return handles;
}

// Judges one entry alone, with no claims carried over from an earlier call. An empty result means
// that the entry was not excluded, which the filter cases read as passed and paired.
std::optional<WindowExclusionReason> reasonFor(const CoreGraphicsWindowListEntry& candidate,
                                               const Correlation::SnapshotsByProcess& snapshots) {
    const auto result = standardCorrelation().correlate({candidate}, snapshots);
    if (result.excludedEntries.empty()) {
        return std::nullopt;
    }
    return result.excludedEntries.front().exclusionReason;
}

TEST(WindowExclusionReason, DescriptionsAreTheLoggedTexts) {
    // The texts are compared in full, so rewording a description means changing this table as
    // well.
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

// Takes the entry by value, so each case starts from an unchanged base and its changes do not leak
// into the next one.
CoreGraphicsWindowListEntry with(CoreGraphicsWindowListEntry base, auto change) {
    change(base);
    return base;
}

TEST(WindowCorrelation, FirstApplicableFilterDecides) {
    // The own process has a snapshot with a matching title as well, so a missing partner cannot be
    // what excludes the own window.
    const Correlation::SnapshotsByProcess snapshots{{browser, {snapshot(1, "Inbox")}},
                                                    {ownProcess, {snapshot(9, "Inbox")}}};
    const auto base = entry(10, "Inbox");
    // Cases that break two rules at once fix the order of the filters: layer 25 with alpha 0
    // reports the layer, and alpha 0 with a 5 by 5 size reports transparency. The size limit is
    // inclusive and applies to each side: 40 by 40 passes, while 39.9 by 400 and 400 by 39.9 do
    // not.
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
    // A missing and an empty title give the same reason. The 10 by 10 tooltip has no partner
    // either, but reports its size because the filters run before pairing.
    EXPECT_EQ(reasons, (std::vector{WindowExclusionReason::missingAccessibilityPairing,
                                    WindowExclusionReason::untitledWithoutAccessibilityPairing,
                                    WindowExclusionReason::untitledWithoutAccessibilityPairing,
                                    WindowExclusionReason::belowMinimumSize}));
}

TEST(WindowCorrelation, FrameToleranceIsInclusiveAndOnlyTheTitleReachesFurther) {
    const Rect bounds = Rect::make(100, 100, 800, 600);
    // Differs from bounds by exactly 2 in all four values, in both directions, so it lies on the
    // edge of the tolerance.
    const Rect twoOff = Rect::make(102, 98, 802, 598);
    // Just x is out of range, by 2.01; one failing value is enough to reject the frame.
    const Rect slightlyMore = Rect::make(102.01, 100, 800, 600);
    // The entry has no title, so the frame alone has to produce this pair, even though the
    // snapshot is titled.
    EXPECT_EQ(pairedHandles(standardCorrelation().correlate({entry(1, std::nullopt, bounds)},
                                                            {{browser, {snapshot(7, "A", twoOff)}}})),
              std::vector{7});
    EXPECT_TRUE(
        standardCorrelation()
            .correlate({entry(1, std::nullopt, bounds)}, {{browser, {snapshot(7, "A", slightlyMore)}}})
            .correlatedWindows.empty());
    // The same frame that failed above now pairs, because no snapshot matches by frame and the
    // equal title is tried next.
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
    // Neither side has a title, so the frame is the only route to a pair. Comparisons with NaN are
    // false, so the test has to be phrased as difference <= tolerance; rejecting on difference >
    // tolerance would let NaN through.
    const auto result = standardCorrelation().correlate(
        {entry(1, std::nullopt, Rect::make(100, 100, 800, 600))},
        {{browser, {snapshot(7, std::nullopt, Rect::make(nan, 100, 800, 600))}}});
    EXPECT_TRUE(result.correlatedWindows.empty());
}

TEST(WindowCorrelation, TiesGoToTheMatchingTitleThenTheFirstListedAndEachSnapshotPairsOnce) {
    // Both frames lie within tolerance of the default bounds, so both snapshots are candidates for
    // each entry. The first listed is the one that is 1 off in x, and the second fits exactly.
    const Correlation::SnapshotsByProcess snapshots{
        {browser, {snapshot(1, "Downloads", Rect::make(101, 100, 800, 600)), snapshot(2, "Inbox")}}};
    const auto titled = standardCorrelation().correlate({entry(10, "Inbox"), entry(11, "Inbox")}, snapshots);
    // Entry 10 takes snapshot 2 because the titles agree. Entry 11 is left with snapshot 1 as its
    // single frame candidate and takes it in spite of the title "Downloads"; its resolved title is
    // still its own.
    EXPECT_EQ(pairedHandles(titled), (std::vector{2, 1}));
    EXPECT_EQ(titled.correlatedWindows[1].resolvedWindowTitle, "Inbox");

    const auto untitled =
        standardCorrelation().correlate({entry(10, std::nullopt), entry(11, std::nullopt)}, snapshots);
    // Without a title the first listed snapshot wins, although snapshot 2 is the closer fit:
    // distance inside the tolerance does not count.
    EXPECT_EQ(pairedHandles(untitled), (std::vector{1, 2}));

    // With both snapshots claimed, the third entry finds nothing by frame or by title and is
    // excluded, rather than sharing a snapshot.
    const auto third = standardCorrelation().correlate(
        {entry(10, "Inbox"), entry(11, "Inbox"), entry(12, "Inbox")}, snapshots);
    ASSERT_EQ(third.excludedEntries.size(), 1u);
    EXPECT_EQ(
        third.excludedEntries[0],
        (ExcludedWindowListEntry{entry(12, "Inbox"), WindowExclusionReason::missingAccessibilityPairing}));
}

TEST(WindowCorrelation, ClaimsArePerProcess) {
    const auto other = entry(11, "Inbox", Rect::make(100, 100, 800, 600), 300);
    // Each snapshot is the first in its own process's list, so claims kept by list position alone,
    // without the process, would make the second entry lose its partner.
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
    // An empty title counts as absent on the entry's side, so the snapshot's title takes its
    // place; when neither has one, the result is an empty string.
    const TitleCase cases[] = {
        {"Entry", "Snapshot", "Entry"},
        {std::nullopt, "Snapshot", "Snapshot"},
        {"", "Snapshot", "Snapshot"},
        {std::nullopt, std::nullopt, ""},
        {"", "", ""},
    };
    for (const TitleCase& testCase : cases) {
        // The default frames agree, so pairing succeeds whatever the titles are, and the title
        // rule is tested on its own.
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
    // Entry 1 pairs with the dialog and is then excluded for its subrole. The dialog stays
    // claimed, so entry 2 finds no partner at all; if the claim were released, entry 2 would
    // report the subrole as well.
    EXPECT_EQ(dialog.excludedEntries[0].exclusionReason, WindowExclusionReason::nonStandardSubrole);
    EXPECT_EQ(dialog.excludedEntries[1].exclusionReason,
              WindowExclusionReason::untitledWithoutAccessibilityPairing);

    // An unreadable subrole is treated as standard; only a known, different subrole excludes the
    // window.
    const auto noSubrole = standardCorrelation().correlate(
        {entry(1, "Inbox")},
        {{browser, {snapshot(5, "Inbox", Rect::make(100, 100, 800, 600), std::nullopt)}}});
    EXPECT_EQ(pairedHandles(noSubrole), std::vector{5});
}

TEST(WindowCorrelation, MinimisedStateComesFromTheSnapshotAndDefaultsToFalse) {
    const Rect bounds = Rect::make(100, 100, 800, 600);
    // All three windows share one frame, so the titles break the ties and pair A with 5, B with 6
    // and C with 7. The unreadable state of B has to come out as false.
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
        // Neighbouring windows are 10 apart, well beyond the tolerance of 2, so an entry can match
        // by frame only the snapshot made for it.
        const Rect bounds = Rect::make(10.0 * identifier, 0, 400, 300);
        auto made =
            entry(identifier, identifier % 3 ? std::optional<std::string>("W") : std::nullopt, bounds);
        made.windowLayer = identifier % 7 == 0 ? 3 : 0;
        entries.push_back(made);
        // Every fourth window has no snapshot of its own, which sets off title fallbacks. Entry 4
        // takes snapshot 5, so entry 5 moves on to 6, and the untitled entry 6 is left without a
        // partner. Entry 7 is on layer 3 and claims nothing, so entry 8 can take snapshot 7.
        if (identifier % 4) {
            snapshots.push_back(snapshot(static_cast<int>(identifier), "W", bounds));
        }
    }
    const Correlation::SnapshotsByProcess byProcess{{browser, snapshots}};
    const auto first = standardCorrelation().correlate(entries, byProcess);
    const auto second = standardCorrelation().correlate(entries, byProcess);
    // An entry ends up either correlated or excluded, so the two counts have to add up to the
    // input size.
    EXPECT_EQ(first.correlatedWindows.size() + first.excludedEntries.size(), entries.size());
    EXPECT_EQ(pairedHandles(first), pairedHandles(second));
    EXPECT_EQ(first.excludedEntries, second.excludedEntries);
    for (std::size_t index = 1; index < first.correlatedWindows.size(); ++index) {
        // The input identifiers rise by one, so strictly rising identifiers in the result show
        // that input order was kept and no entry appears twice.
        EXPECT_LT(first.correlatedWindows[index - 1].windowListEntry.windowIdentifier,
                  first.correlatedWindows[index].windowListEntry.windowIdentifier);
    }
    EXPECT_TRUE(standardCorrelation().correlate({}, byProcess).correlatedWindows.empty());
}

// The pairing rules written out as plainly as possible: every entry walks every snapshot.
std::vector<std::optional<int>> referencePairing(const std::vector<CoreGraphicsWindowListEntry>& entries,
                                                 const Correlation::SnapshotsByProcess& snapshotsByProcess) {
    // Holds the list positions of the snapshots already taken, per process, and lives across the
    // whole loop because earlier entries limit later ones.
    std::map<ProcessIdentifier, std::set<std::size_t>> claimed;
    std::vector<std::optional<int>> paired;
    auto titled = [](const auto& title) { return title && !title->empty(); };
    for (const auto& candidate : entries) {
        // The empty slot is added before any early exit, so the result has one element per entry
        // and stays aligned with the input.
        paired.emplace_back();
        // A filtered entry leaves here, before the claims are touched, so it never uses up a
        // snapshot that a later entry could take.
        if (candidate.owningProcessIdentifier == ownProcess || candidate.windowLayer != 0 ||
            candidate.alphaValue == 0.0 || std::fabs(candidate.bounds.size.width) < 40 ||
            std::fabs(candidate.bounds.size.height) < 40) {
            continue;
        }
        auto found = snapshotsByProcess.find(candidate.owningProcessIdentifier);
        // Gives the reference below something to bind to when the process has no snapshots; it has
        // to live as long as that reference.
        const std::vector<Snapshot> none;
        const auto& snapshots = found == snapshotsByProcess.end() ? none : found->second;
        auto& taken = claimed[candidate.owningProcessIdentifier];
        std::vector<std::size_t> frameCandidates;
        for (std::size_t index = 0; index < snapshots.size(); ++index) {
            const auto& frame = snapshots[index].frame;
            const Rect& bounds = candidate.bounds;
            // An unreadable frame fails here, and so does one containing NaN, because each
            // comparison must be true for the snapshot to become a candidate.
            if (!taken.count(index) && frame && std::fabs(frame->origin.x - bounds.origin.x) <= 2.0 &&
                std::fabs(frame->origin.y - bounds.origin.y) <= 2.0 &&
                std::fabs(frame->size.width - bounds.size.width) <= 2.0 &&
                std::fabs(frame->size.height - bounds.size.height) <= 2.0) {
                frameCandidates.push_back(index);
            }
        }
        std::optional<std::size_t> chosen;
        if (frameCandidates.size() == 1) {
            chosen = frameCandidates[0];
        } else if (frameCandidates.size() > 1) {
            // The first listed candidate stands unless a candidate has the same title as the
            // entry. An untitled entry skips that search, so two absent or empty titles do not
            // count as a match.
            chosen = frameCandidates[0];
            if (titled(candidate.windowTitle)) {
                for (std::size_t index : frameCandidates) {
                    if (snapshots[index].windowTitle == candidate.windowTitle) {
                        chosen = index;
                        break;
                    }
                }
            }
        } else if (titled(candidate.windowTitle)) {
            for (std::size_t index = 0; index < snapshots.size() && !chosen; ++index) {
                if (!taken.count(index) && snapshots[index].windowTitle == candidate.windowTitle) {
                    chosen = index;
                }
            }
        }
        if (!chosen) {
            continue;
        }
        // Claimed before the subrole is looked at, so a snapshot with a non-standard subrole is
        // used up even though its entry gets no handle.
        taken.insert(*chosen);
        if (!snapshots[*chosen].subrole || *snapshots[*chosen].subrole == "AXStandardWindow") {
            paired.back() = snapshots[*chosen].elementHandle;
        }
    }
    // An empty element covers a filtered entry, one without a partner and one whose partner has a
    // non-standard subrole; the reasons are not told apart here.
    return paired;
}

TEST(WindowCorrelation, AgreesWithThePlainRulesOnRandomDesktops) {
    // The fixed seed lets the same build repeat the same desktops, and the traced round number
    // then identifies a failing one.
    std::mt19937 random(20261218);
    const std::optional<std::string> titles[] = {std::nullopt, "", "Inbox", "Drafts", "Notes"};
    // The first five lie within the tolerance of 2, including both edges; 2.01, -2.5 and 7 lie
    // outside it.
    const double offsets[] = {0, 0.5, -1, 2, -2, 2.01, -2.5, 7};
    // At this magnitude a double cannot represent the small offsets: 1e300 + 7 is still 1e300, so
    // the x values of such windows agree whatever offset is drawn.
    const double far = 1e300;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Some processes with a few windows, one with many, so both ways of searching are taken.
        const int processCount = 1 + static_cast<int>(random() % 4);
        std::vector<CoreGraphicsWindowListEntry> entries;
        Correlation::SnapshotsByProcess snapshots;
        int handle = 0;
        for (int process = 0; process < processCount; ++process) {
            const ProcessIdentifier identifier = browser + process;
            // The first process gets 20 to 49 windows and the others 0 to 5, so a process may also
            // have none.
            const int windowCount =
                process == 0 ? 20 + static_cast<int>(random() % 30) : static_cast<int>(random() % 6);
            for (int window = 0; window < windowCount; ++window) {
                // Few distinct places, so that frames collide and ties have to be broken.
                const double x = random() % 9 == 0 ? far : 100.0 * static_cast<double>(random() % 4);
                const double y = 50.0 * static_cast<double>(random() % 3);
                // The identifier is unique within a round. The matching of results to entries
                // below compares whole entries, and without it two equal windows could be
                // confused.
                auto made = entry(static_cast<WindowIdentifier>(entries.size() + 1), titles[random() % 5],
                                  Rect::make(x, y, 400, 300), identifier);
                made.windowLayer = random() % 15 == 0 ? 3 : 0;
                entries.push_back(made);
                // A window gets zero, one or two snapshots. Some entries therefore have to borrow
                // a partner or go without, and others leave a spare behind.
                const int copies = static_cast<int>(random() % 3);
                for (int copy = 0; copy < copies; ++copy) {
                    std::optional<Rect> frame =
                        Rect::make(x + offsets[random() % 8], y + offsets[random() % 8],
                                   400 + offsets[random() % 8], 300);
                    if (random() % 10 == 0) {
                        frame.reset();
                    } else if (random() % 20 == 0) {
                        frame->origin.x = std::numeric_limits<double>::quiet_NaN();
                    }
                    const std::optional<std::string> subrole =
                        random() % 8 == 0
                            ? std::optional<std::string>("AXDialog")
                            : (random() % 2 ? std::optional<std::string>("AXStandardWindow") : std::nullopt);
                    auto& own = snapshots[identifier];
                    // Inserting at a random position separates list order from creation order,
                    // which matters because ties go to the first listed. The growing handle still
                    // identifies each snapshot.
                    own.insert(own.begin() + static_cast<std::ptrdiff_t>(random() % (own.size() + 1)),
                               snapshot(++handle, titles[random() % 5], frame, subrole));
                }
            }
        }
        // Mixes the processes and the identifiers, so claims of different processes interleave and
        // the result order cannot come from sorting by identifier.
        std::shuffle(entries.begin(), entries.end(), random);
        const auto result = standardCorrelation().correlate(entries, snapshots);
        std::vector<std::optional<int>> actual;
        std::size_t next = 0;
        // Correlated windows keep the input order, so one cursor is enough: an entry equal to the
        // next result takes its handle, and any other entry counts as unpaired.
        for (const auto& candidate : entries) {
            const bool correlated = next < result.correlatedWindows.size() &&
                                    result.correlatedWindows[next].windowListEntry == candidate;
            actual.push_back(
                correlated
                    ? std::optional(result.correlatedWindows[next++].accessibilitySnapshot.elementHandle)
                    : std::nullopt);
        }
        // A result that is out of order or belongs to no entry would stop the cursor before the
        // end.
        EXPECT_EQ(next, result.correlatedWindows.size());
        EXPECT_EQ(actual, referencePairing(entries, snapshots));
        // Handing the snapshots over rather than lending them changes nothing in the result.
        const auto moved =
            standardCorrelation().correlate(entries, Correlation::SnapshotsByProcess(snapshots));
        // Asserted rather than expected, because the loop below indexes both lists with the same
        // position.
        ASSERT_EQ(moved.correlatedWindows.size(), result.correlatedWindows.size());
        for (std::size_t index = 0; index < moved.correlatedWindows.size(); ++index) {
            const auto& lent = result.correlatedWindows[index];
            const auto& handed = moved.correlatedWindows[index];
            EXPECT_EQ(handed.windowListEntry, lent.windowListEntry);
            EXPECT_EQ(handed.accessibilitySnapshot.elementHandle, lent.accessibilitySnapshot.elementHandle);
            EXPECT_EQ(handed.accessibilitySnapshot.windowTitle, lent.accessibilitySnapshot.windowTitle);
            EXPECT_EQ(handed.accessibilitySnapshot.subrole, lent.accessibilitySnapshot.subrole);
            EXPECT_EQ(handed.accessibilitySnapshot.isMinimized, lent.accessibilitySnapshot.isMinimized);
            EXPECT_EQ(handed.resolvedWindowTitle, lent.resolvedWindowTitle);
            EXPECT_EQ(handed.isMinimized, lent.isMinimized);
        }
        EXPECT_TRUE(moved.excludedEntries == result.excludedEntries);
        // Judged one at a time by a caller that takes the titles out of what it is handed, as the
        // enumeration does: the same windows, handles, titles and exclusions in the same order.
        std::vector<CoreGraphicsWindowListEntry> consumed = entries;
        // Working copies, because judgeEach hands out modifiable entries and snapshots; the
        // originals remain available for comparison.
        Correlation::SnapshotsByProcess handedOver = snapshots;
        std::vector<std::pair<int, std::string>> taken;
        std::vector<ExcludedWindowListEntry> excluded;
        standardCorrelation().judgeEach(
            consumed, handedOver,
            [&](CoreGraphicsWindowListEntry& judged, Snapshot&& paired, bool) {
                // The handle is read first, so it does not depend on what resolvedTitle leaves
                // behind in the snapshot.
                const int pairedHandle = paired.elementHandle;
                taken.emplace_back(pairedHandle, Correlation::resolvedTitle(judged, paired));
            },
            [&](const CoreGraphicsWindowListEntry& judged, WindowExclusionReason reason) {
                // Copies the entry at the moment it is judged; the comparison below then shows
                // that excluded entries arrive with their titles still intact.
                excluded.push_back({judged, reason});
            });
        ASSERT_EQ(taken.size(), result.correlatedWindows.size());
        for (std::size_t index = 0; index < taken.size(); ++index) {
            EXPECT_EQ(taken[index].first,
                      result.correlatedWindows[index].accessibilitySnapshot.elementHandle);
            EXPECT_EQ(taken[index].second, result.correlatedWindows[index].resolvedWindowTitle);
        }
        EXPECT_TRUE(excluded == result.excludedEntries);
    }
}

} // namespace
} // namespace wendlo
