#pragma once

#include "windows/AccessibilityWindowSnapshot.h"
#include "windows/CoreGraphicsWindowListEntry.h"
#include "windows/CorrelatedWindow.h"
#include "windows/ExcludedWindowListEntry.h"
#include "windows/SnapshotLookup.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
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
    // Indexed like the process's snapshots; non-zero once a snapshot paired with an entry. Indices
    // beyond its end are unclaimed.
    using ClaimedSnapshotIndices = std::span<const std::uint8_t>;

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
        PairingPass pass(snapshotsByProcess);
        for (const CoreGraphicsWindowListEntry& entry : windowListEntries) {
            if (auto reason = reasonBeforePairing(entry)) {
                result.excludedEntries.push_back({entry, *reason});
                continue;
            }
            ProcessPairing* pairing = pass.pairingOf(entry.owningProcessIdentifier);
            const auto index = pairing ? matchingSnapshot(entry, pass, *pairing) : std::nullopt;
            if (!index) {
                result.excludedEntries.push_back(
                    {entry, hasTitle(entry.windowTitle)
                                ? WindowExclusionReason::missingAccessibilityPairing
                                : WindowExclusionReason::untitledWithoutAccessibilityPairing});
                continue;
            }
            pass.claims(*pairing)[*index] = 1;
            const Snapshot& snapshot = (*pairing->snapshots)[*index];
            if (snapshot.subrole && *snapshot.subrole != standardWindowSubrole) {
                result.excludedEntries.push_back({entry, WindowExclusionReason::nonStandardSubrole});
                continue;
            }
            result.correlatedWindows.emplace_back(entry, snapshot, resolvedTitle(entry, snapshot),
                                                  snapshot.isMinimized.value_or(false));
        }
        return result;
    }

    // The index of the snapshot that is the same window as `entry`: the one unclaimed snapshot whose
    // frame matches within the tolerance; among several, the first with the entry's title, else the
    // first; with none, the first unclaimed snapshot with the entry's title wherever its frame is.
    std::optional<std::size_t> indexOfMatchingSnapshot(const CoreGraphicsWindowListEntry& entry,
                                                       const std::vector<Snapshot>& snapshots,
                                                       ClaimedSnapshotIndices claimed) const {
        const bool entryHasTitle = hasTitle(entry.windowTitle);
        std::optional<std::size_t> firstCandidate;
        std::optional<std::size_t> firstCandidateWithTitle;
        for (std::size_t index = 0; index < snapshots.size(); ++index) {
            const Snapshot& snapshot = snapshots[index];
            if (isClaimed(claimed, index) || !snapshot.frame || !framesMatch(*snapshot.frame, entry.bounds)) {
                continue;
            }
            if (!firstCandidate) {
                firstCandidate = index;
            }
            if (entryHasTitle && !firstCandidateWithTitle && snapshot.windowTitle == entry.windowTitle) {
                firstCandidateWithTitle = index;
            }
        }
        if (firstCandidate) {
            return firstCandidateWithTitle ? firstCandidateWithTitle : firstCandidate;
        }
        if (!entryHasTitle) {
            return std::nullopt;
        }
        for (std::size_t index = 0; index < snapshots.size(); ++index) {
            if (!isClaimed(claimed, index) && snapshots[index].windowTitle == entry.windowTitle) {
                return index;
            }
        }
        return std::nullopt;
    }

private:
    // Up to this many snapshots a process is searched by walking them all; beyond, through an index.
    static constexpr std::size_t linearSearchLimit = 16;

    struct ProcessPairing {
        const std::vector<Snapshot>* snapshots = nullptr;
        // Where the process's frames and claims start in the pass's runs.
        std::size_t first = 0;
        std::optional<SnapshotLookup<Snapshot>> lookup;
    };

    // The working state of one `correlate` call. The frames of every process are copied once into
    // one run, an absent frame as one that never matches, so that pairing reads them without
    // touching the snapshots; the claims lie alongside in a second run.
    class PairingPass {
    public:
        explicit PairingPass(const SnapshotsByProcess& snapshotsByProcess) {
            pairingByProcess_.reserve(snapshotsByProcess.size());
            std::size_t snapshotCount = 0;
            for (const auto& [process, snapshots] : snapshotsByProcess) {
                snapshotCount += snapshots.size();
            }
            frames_.reserve(snapshotCount);
            for (const auto& [process, snapshots] : snapshotsByProcess) {
                pairingByProcess_.try_emplace(process, ProcessPairing{&snapshots, frames_.size()});
                for (const Snapshot& snapshot : snapshots) {
                    frames_.push_back(snapshot.frame.value_or(neverMatchingFrame));
                }
            }
            claims_.assign(snapshotCount, 0);
        }

        // None when the process has no snapshots at all.
        ProcessPairing* pairingOf(ProcessIdentifier process) {
            auto found = pairingByProcess_.find(process);
            return found == pairingByProcess_.end() ? nullptr : &found->second;
        }

        std::span<const Rect> frames(const ProcessPairing& pairing) const {
            return {frames_.data() + pairing.first, pairing.snapshots->size()};
        }

        std::span<std::uint8_t> claims(const ProcessPairing& pairing) {
            return {claims_.data() + pairing.first, pairing.snapshots->size()};
        }

    private:
        static constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
        static constexpr Rect neverMatchingFrame{{notANumber, notANumber}, {notANumber, notANumber}};

        std::unordered_map<ProcessIdentifier, ProcessPairing> pairingByProcess_;
        std::vector<Rect> frames_;
        std::vector<std::uint8_t> claims_;
    };

    // The same answer as `indexOfMatchingSnapshot`, read from the pass's frames, and found through
    // the process's index when it has many windows.
    std::optional<std::size_t> matchingSnapshot(const CoreGraphicsWindowListEntry& entry, PairingPass& pass,
                                                ProcessPairing& pairing) const {
        const std::vector<Snapshot>& snapshots = *pairing.snapshots;
        const std::span<const Rect> frames = pass.frames(pairing);
        const ClaimedSnapshotIndices claimed = pass.claims(pairing);
        const bool entryHasTitle = hasTitle(entry.windowTitle);
        std::optional<std::size_t> firstCandidate;
        std::optional<std::size_t> firstCandidateWithTitle;
        auto consider = [&](std::size_t index) {
            if (claimed[index] != 0 || !framesMatch(frames[index], entry.bounds)) {
                return;
            }
            if (!firstCandidate || index < *firstCandidate) {
                firstCandidate = index;
            }
            if (entryHasTitle && (!firstCandidateWithTitle || index < *firstCandidateWithTitle) &&
                snapshots[index].windowTitle == entry.windowTitle) {
                firstCandidateWithTitle = index;
            }
        };
        const bool searchesLinearly =
            snapshots.size() <= linearSearchLimit || !std::isfinite(frameMatchingTolerance_);
        if (searchesLinearly) {
            for (std::size_t index = 0; index < snapshots.size(); ++index) {
                consider(index);
            }
        } else {
            if (!pairing.lookup) {
                pairing.lookup.emplace(snapshots, frames, frameMatchingTolerance_);
            }
            pairing.lookup->forEachNearFrame(entry.bounds, consider);
        }
        if (firstCandidate) {
            return firstCandidateWithTitle ? firstCandidateWithTitle : firstCandidate;
        }
        if (!entryHasTitle) {
            return std::nullopt;
        }
        if (searchesLinearly) {
            for (std::size_t index = 0; index < snapshots.size(); ++index) {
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

    static bool isClaimed(ClaimedSnapshotIndices claimed, std::size_t index) {
        return index < claimed.size() && claimed[index] != 0;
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
