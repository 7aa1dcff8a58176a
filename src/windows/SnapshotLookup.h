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
// Frames are dealt into columns by their left edge, and the columns counted into a fixed number of
// buckets (columns far apart may share one), which keeps building linear. An entry is offered the
// columns that its left edge, widened by more than the tolerance on either side, reaches; widening
// before rounding keeps every matching frame inside, because rounding never reorders two numbers.
// The caller still applies the exact test to every frame offered. Frames whose left edge is not
// finite can never match a finite tolerance and are left out, so the index needs a finite tolerance.
template <class Snapshot>
class SnapshotLookup {
public:
    // `frames` is indexed like `snapshots`; both must outlive the lookup.
    SnapshotLookup(const std::vector<Snapshot>& snapshots, std::span<const Rect> frames, double tolerance)
        : snapshots_(snapshots), reach_(2 * std::max(tolerance, 0.0) + 1),
          columnsPerPoint_(1 / (std::max(tolerance, 0.0) + 1)),
          bucketMask_(std::bit_ceil(std::max<std::size_t>(frames.size(), 1)) - 1),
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

    // Offers, in no particular order and each at most once, every snapshot whose frame may lie within
    // the tolerance.
    template <class Visit>
    void forEachNearFrame(const Rect& bounds, const Visit& visit) const {
        const double x = bounds.origin.x;
        if (!std::isfinite(x)) {
            return;
        }
        const std::int64_t firstColumn = columnOf(x - reach_);
        const std::int64_t lastColumn = columnOf(x + reach_);
        const std::size_t bucketCount = bucketMask_ + 1;
        if (static_cast<std::uint64_t>(lastColumn - firstColumn) >= bucketCount) {
            for (std::size_t index : indices_) {
                visit(index);
            }
            return;
        }
        for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
            const std::size_t bucket = bucketOf(column);
            for (std::size_t slot = bucketStarts_[bucket]; slot < bucketStarts_[bucket + 1]; ++slot) {
                visit(indices_[slot]);
            }
        }
    }

    // Whether `titled` has indexed the titles, which it then views where they lie.
    bool indexesTitles() const { return titlesBuilt_; }

    // The snapshots titled `title`, in ascending index order.
    const std::vector<std::size_t>& titled(std::string_view title) {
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
    // Far enough inside the 64-bit range that the distance between two columns never overflows.
    static constexpr double outermostColumn = 0x1p60;

    // Any mapping that keeps coordinates in order will do, so the scaling is rounded and the
    // fraction dropped toward zero (column 0 is twice as wide); clamping keeps the order too.
    std::int64_t columnOf(double x) const {
        return static_cast<std::int64_t>(std::clamp(x * columnsPerPoint_, -outermostColumn, outermostColumn));
    }

    std::size_t bucketOf(std::int64_t column) const {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(column) & bucketMask_);
    }

    const std::vector<Snapshot>& snapshots_;
    // More than any difference within the tolerance, even before rounding; may be infinite.
    double reach_;
    double columnsPerPoint_;
    std::size_t bucketMask_;
    // Bucket b holds indices_[bucketStarts_[b], bucketStarts_[b + 1]).
    std::vector<std::size_t> bucketStarts_;
    std::vector<std::size_t> indices_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> titles_;
    bool titlesBuilt_ = false;
};

} // namespace wendlo
