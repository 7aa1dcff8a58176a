#pragma once

#include "windows/AccessibilityWindowSnapshot.h"
#include "windows/CoreGraphicsWindowListEntry.h"
#include "windows/CorrelatedWindow.h"
#include "windows/ExcludedWindowListEntry.h"
#include "windows/PairingPass.h"
#include "windows/SnapshotLookup.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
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
    // Indexed like the process's snapshots; non-zero once a snapshot paired with an entry. Indices
    // beyond its end are unclaimed.
    using ClaimedSnapshotIndices = std::span<const std::uint8_t>;

    static constexpr std::string_view standardWindowSubrole = AccessibilitySubrole::standardWindow;

    WindowCorrelation(ProcessIdentifier currentProcessIdentifier, double frameMatchingTolerance,
                      double minimumWindowSideLength)
        : currentProcessIdentifier_(currentProcessIdentifier),
          frameMatchingTolerance_(frameMatchingTolerance), minimumWindowSideLength_(minimumWindowSideLength) {
    }

    ProcessIdentifier currentProcessIdentifier() const { return currentProcessIdentifier_; }
    double frameMatchingTolerance() const { return frameMatchingTolerance_; }
    double minimumWindowSideLength() const { return minimumWindowSideLength_; }

    // Each entry is looked at only while it is judged, so it moves on into its result list.
    WindowCorrelationResult<ElementHandle>
    correlate(std::vector<CoreGraphicsWindowListEntry> windowListEntries,
              const SnapshotsByProcess& snapshotsByProcess) const {
        return correlated(std::move(windowListEntries), snapshotsByProcess);
    }
    // The same pairing; each paired snapshot moves on into its correlated window rather than being
    // copied, as far as the pass no longer needs it.
    WindowCorrelationResult<ElementHandle>
    correlate(std::vector<CoreGraphicsWindowListEntry> windowListEntries,
              SnapshotsByProcess&& snapshotsByProcess) const {
        return correlated(std::move(windowListEntries), snapshotsByProcess);
    }

    // The pairing `correlate` makes, handed over one entry at a time in input order instead of
    // gathered into lists, for a caller that builds its own records in place: `paired(entry,
    // snapshot, isMinimized)` for an entry that is the same window as a standard Accessibility window,
    // `excluded(entry, reason)` for every other. Both may take what they like from the entry; the
    // snapshot is handed over to be taken from when the snapshots were (as far as the pass no longer
    // needs it), and lent otherwise.
    template <class Snapshots, class Paired, class Excluded>
    void judgeEach(std::vector<CoreGraphicsWindowListEntry>& windowListEntries, Snapshots& snapshotsByProcess,
                   Paired&& paired, Excluded&& excluded) const {
        PairingPass<Snapshot> pass(snapshotsByProcess);
        for (CoreGraphicsWindowListEntry& entry : windowListEntries) {
            if (auto reason = reasonBeforePairing(entry)) {
                excluded(entry, *reason);
                continue;
            }
            ProcessPairing* pairing = pass.pairingOf(entry.owningProcessIdentifier);
            const auto index = pairing ? matchingSnapshot(entry, *pairing) : std::nullopt;
            if (!index) {
                excluded(entry, hasTitle(entry.windowTitle)
                                    ? WindowExclusionReason::missingAccessibilityPairing
                                    : WindowExclusionReason::untitledWithoutAccessibilityPairing);
                continue;
            }
            pairing->claims[*index] = 1;
            const Snapshot& snapshot = (*pairing->snapshots)[*index];
            if (snapshot.subrole && *snapshot.subrole != standardWindowSubrole) {
                excluded(entry, WindowExclusionReason::nonStandardSubrole);
                continue;
            }
            const bool isMinimized = snapshot.isMinimized.value_or(false);
            if constexpr (std::is_const_v<Snapshots>) {
                paired(entry, snapshot, isMinimized);
            } else {
                // A claimed snapshot is never looked at again, except for its title when the process's
                // index of titles already holds a view of it.
                auto& owned = const_cast<Snapshot&>(snapshot);
                const bool titleIsIndexed = pairing->lookup && pairing->lookup->indexesTitles();
                Snapshot moved{std::move(owned.elementHandle),
                               titleIsIndexed ? owned.windowTitle : std::move(owned.windowTitle), owned.frame,
                               std::move(owned.subrole), owned.isMinimized};
                paired(entry, std::move(moved), isMinimized);
            }
        }
    }

    // The title a paired window is shown with: the window list's, else the Accessibility window's,
    // else none. Taken from whichever is handed over, shared with one that is lent.
    template <class Entry, class SnapshotType>
    static CFString resolvedTitle(Entry&& entry, SnapshotType&& snapshot) {
        if (hasTitle(entry.windowTitle)) {
            return *std::forward<Entry>(entry).windowTitle;
        }
        if (hasTitle(snapshot.windowTitle)) {
            return *std::forward<SnapshotType>(snapshot).windowTitle;
        }
        return {};
    }

private:
    template <class Snapshots>
    WindowCorrelationResult<ElementHandle>
    correlated(std::vector<CoreGraphicsWindowListEntry> windowListEntries,
               Snapshots& snapshotsByProcess) const {
        WindowCorrelationResult<ElementHandle> result;
        result.correlatedWindows.reserve(windowListEntries.size());
        judgeEach(
            windowListEntries, snapshotsByProcess,
            [&](CoreGraphicsWindowListEntry& entry, auto&& snapshot, bool isMinimized) {
                CFString title = resolvedTitle(entry, snapshot);
                result.correlatedWindows.emplace_back(std::move(entry),
                                                      std::forward<decltype(snapshot)>(snapshot),
                                                      std::move(title), isMinimized);
            },
            [&](CoreGraphicsWindowListEntry& entry, WindowExclusionReason reason) {
                result.excludedEntries.push_back({std::move(entry), reason});
            });
        return result;
    }

    // Up to this many snapshots a process is searched by walking them all; beyond, through an index.
    static constexpr std::size_t linearSearchLimit = 16;

    using ProcessPairing = typename PairingPass<Snapshot>::ProcessPairing;

    // The index of the snapshot that is the same window as `entry`: the one unclaimed snapshot whose
    // frame matches within the tolerance; among several, the first with the entry's title, else the
    // first; with none, the first unclaimed snapshot with the entry's title wherever its frame is.
    // Read from the pass's frames, and found through the process's index when it has many windows.
    std::optional<std::size_t> matchingSnapshot(const CoreGraphicsWindowListEntry& entry,
                                                ProcessPairing& pairing) const {
        const std::vector<Snapshot>& snapshots = *pairing.snapshots;
        const std::span<const Rect> frames = pairing.frames;
        const ClaimedSnapshotIndices claimed = pairing.claims;
        const bool searchesLinearly =
            frames.size() <= linearSearchLimit || !std::isfinite(frameMatchingTolerance_);
        if (!searchesLinearly && !pairing.lookup) {
            pairing.lookup.emplace(snapshots, frames, frameMatchingTolerance_);
        }
        const auto forEachCandidate = [&](const auto& visit) {
            const auto visitCandidate = [&](std::size_t index) {
                if (claimed[index] == 0 && framesMatch(frames[index], entry.bounds)) {
                    visit(index);
                }
            };
            if (searchesLinearly) {
                for (std::size_t index = 0; index < frames.size(); ++index) {
                    visitCandidate(index);
                }
            } else {
                pairing.lookup->forEachNearFrame(entry.bounds, visitCandidate);
            }
        };
        if (auto candidate = chosenCandidate(entry, snapshots, forEachCandidate)) {
            return candidate;
        }
        if (!hasTitle(entry.windowTitle)) {
            return std::nullopt;
        }
        if (searchesLinearly) {
            for (std::size_t index = 0; index < frames.size(); ++index) {
                if (claimed[index] == 0 && snapshots[index].windowTitle == entry.windowTitle) {
                    return index;
                }
            }
            return std::nullopt;
        }
        for (std::size_t index : pairing.lookup->titled(*entry.windowTitle)) {
            if (claimed[index] == 0) {
                return index;
            }
        }
        return std::nullopt;
    }

    // Among the frame candidates, offered once each in any order: the lowest index, or with several,
    // the lowest whose title is the entry's. Titles are compared only when there is a choice.
    template <class ForEachCandidate>
    static std::optional<std::size_t> chosenCandidate(const CoreGraphicsWindowListEntry& entry,
                                                      const std::vector<Snapshot>& snapshots,
                                                      const ForEachCandidate& forEachCandidate) {
        std::size_t candidateCount = 0;
        std::size_t firstCandidate = 0;
        forEachCandidate([&](std::size_t index) {
            if (candidateCount++ == 0 || index < firstCandidate) {
                firstCandidate = index;
            }
        });
        if (candidateCount == 0) {
            return std::nullopt;
        }
        if (candidateCount == 1 || !hasTitle(entry.windowTitle)) {
            return firstCandidate;
        }
        std::optional<std::size_t> firstWithTitle;
        forEachCandidate([&](std::size_t index) {
            if ((!firstWithTitle || index < *firstWithTitle) &&
                snapshots[index].windowTitle == entry.windowTitle) {
                firstWithTitle = index;
            }
        });
        return firstWithTitle.value_or(firstCandidate);
    }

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

    ProcessIdentifier currentProcessIdentifier_;
    double frameMatchingTolerance_;
    double minimumWindowSideLength_;
};

} // namespace wendlo
