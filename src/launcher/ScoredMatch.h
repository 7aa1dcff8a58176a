#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wendlo {

// A candidate that matched: its score and its position in the list it was taken from.
struct ScoredMatch {
    std::int64_t score = 0;
    std::size_t index = 0;
};

// Highest score first; equal scores keep the order of the list they came from.
inline void sortBestFirst(std::vector<ScoredMatch>& matches) {
    std::stable_sort(matches.begin(), matches.end(), [](const ScoredMatch& left, const ScoredMatch& right) {
        return left.score > right.score;
    });
}

} // namespace wendlo
