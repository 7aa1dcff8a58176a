#pragma once

#include "platform/Geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wendlo {

// Indexes of one process's Accessibility snapshots, so that pairing an entry does not walk every
// snapshot of a process with many windows.
//
// Frames are dealt into columns by their left edge, each column wider than twice the tolerance, so
// a frame within the tolerance of the bounds lies in the bounds' column or a neighbouring one. The
// columns are counted into a fixed number of buckets (columns far apart may share one), which keeps
// building linear; the caller still applies the exact test to every frame offered. Frames whose
// left edge is not finite can never match a finite tolerance and are left out, so the index needs a
// finite tolerance.
template <class Snapshot>
class SnapshotLookup {
public:
    // `frames` is indexed like `snapshots`; both must outlive the lookup.
    SnapshotLookup(const std::vector<Snapshot>& snapshots, std::span<const Rect> frames, double tolerance)
        : snapshots_(snapshots), columnWidth_(4 * std::max(tolerance, 0.0) + 2),
          bucketMask_(std::bit_ceil(std::max<std::size_t>(frames.size(), 4)) - 1),
          bucketStarts_(bucketMask_ + 2, 0) {
        // A counting sort: each bucket's count becomes its end, and filling from the last snapshot
        // back moves it to its start and leaves the bucket in ascending index order.
        for (const Rect& frame : frames) {
            if (std::isfinite(frame.origin.x)) {
                ++bucketStarts_[bucketOf(columnOf(frame.origin.x))];
            }
        }
        for (std::size_t bucket = 1; bucket < bucketStarts_.size(); ++bucket) {
            bucketStarts_[bucket] += bucketStarts_[bucket - 1];
        }
        indices_.resize(bucketStarts_.back());
        for (std::size_t index = frames.size(); index-- > 0;) {
            if (std::isfinite(frames[index].origin.x)) {
                indices_[--bucketStarts_[bucketOf(columnOf(frames[index].origin.x))]] = index;
            }
        }
    }

    // Offers, in no particular order, every snapshot whose frame may lie within the tolerance, and
    // possibly the same one more than once.
    template <class Visit>
    void forEachNearFrame(const Rect& bounds, Visit visit) const {
        if (!std::isfinite(bounds.origin.x)) {
            return;
        }
        const std::int64_t column = columnOf(bounds.origin.x);
        for (std::int64_t neighbour = column - 1; neighbour <= column + 1; ++neighbour) {
            const std::size_t bucket = bucketOf(neighbour);
            for (std::size_t slot = bucketStarts_[bucket]; slot < bucketStarts_[bucket + 1]; ++slot) {
                visit(indices_[slot]);
            }
        }
    }

    // The snapshots titled `title`, in ascending index order.
    const std::vector<std::size_t>& titled(const std::string& title) {
        if (!titlesBuilt_) {
            for (std::size_t index = 0; index < snapshots_.size(); ++index) {
                if (const auto& own = snapshots_[index].windowTitle; own && !own->empty()) {
                    titles_[*own].push_back(index);
                }
            }
            titlesBuilt_ = true;
        }
        static const std::vector<std::size_t> none;
        auto found = titles_.find(title);
        return found == titles_.end() ? none : found->second;
    }

private:
    // Far enough inside the 64-bit range that a neighbouring column never overflows. Clamping moves
    // no two columns further apart, so a match stays within one column either way.
    static constexpr double outermostColumn = 0x1p62;

    std::int64_t columnOf(double x) const {
        return static_cast<std::int64_t>(
            std::clamp(std::floor(x / columnWidth_), -outermostColumn, outermostColumn));
    }

    std::size_t bucketOf(std::int64_t column) const {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(column) & bucketMask_);
    }

    const std::vector<Snapshot>& snapshots_;
    double columnWidth_;
    std::size_t bucketMask_;
    // Bucket b holds indices_[bucketStarts_[b], bucketStarts_[b + 1]).
    std::vector<std::size_t> bucketStarts_;
    std::vector<std::size_t> indices_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> titles_;
    bool titlesBuilt_ = false;
};

} // namespace wendlo
