#pragma once

#include "windows/AccessibilityWindowSnapshot.h"
#include "windows/CoreGraphicsWindowListEntry.h"
#include "windows/CorrelatedWindow.h"
#include "windows/ExcludedWindowListEntry.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wendlo {

template <class ElementHandle>
struct WindowCorrelationResult {
    std::vector<CorrelatedWindow<ElementHandle>> correlatedWindows;
    std::vector<ExcludedWindowListEntry> excludedEntries;
};

// Pairs window-list entries with the Accessibility windows of their processes. Pure: the result
// depends on the arguments and the three fields only, and the element handles are never looked at.
//
// Every entry lands in exactly one of the two result lists, both in input order. Entries are judged
// in input order and each Accessibility window pairs with at most one entry per call, so an entry
// earlier in the list wins every tie; between equally good Accessibility windows, the one listed
// first by its process wins.
template <class ElementHandle>
class WindowCorrelation {
public:
    using Snapshot = AccessibilityWindowSnapshot<ElementHandle>;
    using SnapshotsByProcess = std::unordered_map<ProcessIdentifier, std::vector<Snapshot>>;
    // Indexed like the process's snapshots; true once a snapshot paired with an entry.
    using ClaimedSnapshotIndices = std::vector<bool>;

    static constexpr std::string_view standardWindowSubrole = "AXStandardWindow";

    WindowCorrelation(ProcessIdentifier currentProcessIdentifier, double frameMatchingTolerance,
                      double minimumWindowSideLength)
        : currentProcessIdentifier_(currentProcessIdentifier),
          frameMatchingTolerance_(frameMatchingTolerance), minimumWindowSideLength_(minimumWindowSideLength) {
    }

    ProcessIdentifier currentProcessIdentifier() const { return currentProcessIdentifier_; }
    double frameMatchingTolerance() const { return frameMatchingTolerance_; }
    double minimumWindowSideLength() const { return minimumWindowSideLength_; }

    WindowCorrelationResult<ElementHandle>
    correlate(const std::vector<CoreGraphicsWindowListEntry>& windowListEntries,
              const SnapshotsByProcess& snapshotsByProcess) const {
        WindowCorrelationResult<ElementHandle> result;
        result.correlatedWindows.reserve(windowListEntries.size());
        std::unordered_map<ProcessIdentifier, ClaimedSnapshotIndices> claimedByProcess;
        static const std::vector<Snapshot> noSnapshots;
        for (const CoreGraphicsWindowListEntry& entry : windowListEntries) {
            if (auto reason = reasonBeforePairing(entry)) {
                result.excludedEntries.push_back({entry, *reason});
                continue;
            }
            auto found = snapshotsByProcess.find(entry.owningProcessIdentifier);
            const std::vector<Snapshot>& snapshots =
                found == snapshotsByProcess.end() ? noSnapshots : found->second;
            ClaimedSnapshotIndices& claimed = claimedByProcess[entry.owningProcessIdentifier];
            const auto index = indexOfMatchingSnapshot(entry, snapshots, claimed);
            if (!index) {
                result.excludedEntries.push_back(
                    {entry, hasTitle(entry.windowTitle)
                                ? WindowExclusionReason::missingAccessibilityPairing
                                : WindowExclusionReason::untitledWithoutAccessibilityPairing});
                continue;
            }
            claim(claimed, *index, snapshots.size());
            const Snapshot& snapshot = snapshots[*index];
            if (snapshot.subrole && *snapshot.subrole != standardWindowSubrole) {
                result.excludedEntries.push_back({entry, WindowExclusionReason::nonStandardSubrole});
                continue;
            }
            result.correlatedWindows.push_back(
                {entry, snapshot, resolvedTitle(entry, snapshot), snapshot.isMinimized.value_or(false)});
        }
        return result;
    }

    // The index of the snapshot that is the same window as `entry`: the one unclaimed snapshot whose
    // frame matches within the tolerance; among several, the first with the entry's title, else the
    // first; with none, the first unclaimed snapshot with the entry's title wherever its frame is.
    std::optional<std::size_t> indexOfMatchingSnapshot(const CoreGraphicsWindowListEntry& entry,
                                                       const std::vector<Snapshot>& snapshots,
                                                       const ClaimedSnapshotIndices& claimed) const {
        const bool entryHasTitle = hasTitle(entry.windowTitle);
        std::optional<std::size_t> firstCandidate;
        std::optional<std::size_t> firstCandidateWithTitle;
        std::optional<std::size_t> firstWithTitle;
        for (std::size_t index = 0; index < snapshots.size(); ++index) {
            if (isClaimed(claimed, index)) {
                continue;
            }
            const Snapshot& snapshot = snapshots[index];
            const bool titleMatches = entryHasTitle && snapshot.windowTitle == entry.windowTitle;
            if (titleMatches && !firstWithTitle) {
                firstWithTitle = index;
            }
            if (!snapshot.frame || !framesMatch(*snapshot.frame, entry.bounds)) {
                continue;
            }
            if (!firstCandidate) {
                firstCandidate = index;
            }
            if (titleMatches && !firstCandidateWithTitle) {
                firstCandidateWithTitle = index;
            }
        }
        if (firstCandidate) {
            return firstCandidateWithTitle ? firstCandidateWithTitle : firstCandidate;
        }
        return firstWithTitle;
    }

private:
    std::optional<WindowExclusionReason> reasonBeforePairing(const CoreGraphicsWindowListEntry& entry) const {
        if (entry.owningProcessIdentifier == currentProcessIdentifier_) {
            return WindowExclusionReason::ownedByCurrentProcess;
        }
        if (entry.windowLayer != 0) {
            return WindowExclusionReason::nonZeroWindowLayer;
        }
        if (entry.alphaValue == 0.0) {
            return WindowExclusionReason::fullyTransparent;
        }
        if (entry.bounds.width() < minimumWindowSideLength_ ||
            entry.bounds.height() < minimumWindowSideLength_) {
            return WindowExclusionReason::belowMinimumSize;
        }
        return std::nullopt;
    }

    // Component-wise on the rectangles as stored; a not-a-number difference never matches.
    bool framesMatch(const Rect& frame, const Rect& bounds) const {
        return std::fabs(frame.origin.x - bounds.origin.x) <= frameMatchingTolerance_ &&
               std::fabs(frame.origin.y - bounds.origin.y) <= frameMatchingTolerance_ &&
               std::fabs(frame.size.width - bounds.size.width) <= frameMatchingTolerance_ &&
               std::fabs(frame.size.height - bounds.size.height) <= frameMatchingTolerance_;
    }

    static bool isClaimed(const ClaimedSnapshotIndices& claimed, std::size_t index) {
        return index < claimed.size() && claimed[index];
    }

    static void claim(ClaimedSnapshotIndices& claimed, std::size_t index, std::size_t snapshotCount) {
        if (claimed.size() < snapshotCount) {
            claimed.resize(snapshotCount, false);
        }
        claimed[index] = true;
    }

    static std::string resolvedTitle(const CoreGraphicsWindowListEntry& entry, const Snapshot& snapshot) {
        if (hasTitle(entry.windowTitle)) {
            return *entry.windowTitle;
        }
        if (hasTitle(snapshot.windowTitle)) {
            return *snapshot.windowTitle;
        }
        return {};
    }

    ProcessIdentifier currentProcessIdentifier_;
    double frameMatchingTolerance_;
    double minimumWindowSideLength_;
};

} // namespace wendlo
