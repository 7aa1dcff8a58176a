#pragma once

#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wendlo {

// Indexes of one process's Accessibility snapshots, so that pairing an entry does not walk every
// snapshot of a process with many windows. Frames are kept sorted by their left edge: only those
// whose left edge lies within the tolerance of the bounds' (widened against rounding) are offered,
// and the caller still applies the exact test. Frames whose left edge is not finite can never match
// a finite tolerance and are left out, so the index needs a finite tolerance.
template <class Snapshot>
class SnapshotLookup {
public:
    SnapshotLookup(const std::vector<Snapshot>& snapshots, double tolerance)
        : snapshots_(snapshots), reach_(2 * tolerance + 1) {
        leftEdges_.reserve(snapshots.size());
        for (std::size_t index = 0; index < snapshots.size(); ++index) {
            if (const auto& frame = snapshots[index].frame; frame && std::isfinite(frame->origin.x)) {
                leftEdges_.emplace_back(frame->origin.x, index);
            }
        }
        std::sort(leftEdges_.begin(), leftEdges_.end());
    }

    // Offers, in no particular order, every snapshot whose frame may lie within the tolerance.
    template <class Visit>
    void forEachNearFrame(const Rect& bounds, Visit visit) const {
        const double x = bounds.origin.x;
        auto first =
            std::lower_bound(leftEdges_.begin(), leftEdges_.end(), std::pair{x - reach_, std::size_t{0}});
        for (auto edge = first; edge != leftEdges_.end() && edge->first <= x + reach_; ++edge) {
            visit(edge->second);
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
    const std::vector<Snapshot>& snapshots_;
    double reach_;
    std::vector<std::pair<double, std::size_t>> leftEdges_;
    std::unordered_map<std::string, std::vector<std::size_t>> titles_;
    bool titlesBuilt_ = false;
};

} // namespace wendlo
