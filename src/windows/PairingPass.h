#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/FlatHashMap.h"
#include "platform/Geometry.h"
#include "windows/SnapshotLookup.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace wendlo {

// The working state of one correlation pass. The frames of every process's snapshots are copied
// once into one run, an absent frame as one that never matches, so that pairing reads them without
// touching the snapshots; each process's claims lie alongside in a second run. Processes are found
// through a flat table: one look-up per entry, and no allocation per process.
template <class Snapshot>
class PairingPass {
public:
    struct ProcessPairing {
        ProcessIdentifier process = 0;
        const std::vector<Snapshot>* snapshots = nullptr;
        std::span<const Rect> frames;
        // Indexed like the snapshots; non-zero once a snapshot paired with an entry.
        std::span<std::uint8_t> claims;
        // Built by the caller when it first needs one.
        std::optional<SnapshotLookup<Snapshot>> lookup;
    };

    explicit PairingPass(
        const std::unordered_map<ProcessIdentifier, std::vector<Snapshot>>& snapshotsByProcess) {
        pairingIndexByProcess_.reserve(snapshotsByProcess.size());
        std::size_t snapshotCount = 0;
        for (const auto& [process, snapshots] : snapshotsByProcess) {
            snapshotCount += snapshots.size();
        }
        frames_.reserve(snapshotCount);
        claims_.assign(snapshotCount, 0);
        pairings_.reserve(snapshotsByProcess.size());
        for (const auto& [process, snapshots] : snapshotsByProcess) {
            const std::size_t first = frames_.size();
            for (const Snapshot& snapshot : snapshots) {
                frames_.push_back(snapshot.frame.value_or(neverMatchingFrame));
            }
            pairingIndexByProcess_[process] = pairings_.size();
            pairings_.push_back({process, &snapshots, std::span(frames_).subspan(first, snapshots.size()),
                                 std::span(claims_).subspan(first, snapshots.size())});
        }
    }

    // The spans point into the pass itself.
    PairingPass(const PairingPass&) = delete;
    PairingPass& operator=(const PairingPass&) = delete;

    // None when the process has no snapshots at all.
    ProcessPairing* pairingOf(ProcessIdentifier process) {
        const std::size_t* index = pairingIndexByProcess_.find(process);
        return index ? &pairings_[*index] : nullptr;
    }

private:
    static constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    static constexpr Rect neverMatchingFrame{{notANumber, notANumber}, {notANumber, notANumber}};

    std::vector<Rect> frames_;
    std::vector<std::uint8_t> claims_;
    std::vector<ProcessPairing> pairings_;
    // Positions in `pairings_`.
    FlatHashMap<ProcessIdentifier, std::size_t> pairingIndexByProcess_;
};

} // namespace wendlo
