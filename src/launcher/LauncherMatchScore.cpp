#include "launcher/LauncherMatchScore.h"

#include <algorithm>

namespace wendlo {

namespace {

using Characters = std::vector<std::uint32_t>;

bool matchesAt(const Characters& candidate, std::size_t position, const Characters& query) {
    return position + query.size() <= candidate.size() &&
           std::equal(query.begin(), query.end(), candidate.begin() + std::ptrdiff_t(position));
}

// A word never contains a space, so a query holding one cannot begin a word; without one, a match
// that starts a word stays inside it.
std::optional<std::int64_t> wordPrefixScore(const Characters& candidate, const FoldedSearchText& query) {
    if (query.containsSpace()) {
        return std::nullopt;
    }
    const Characters& wanted = query.characters();
    for (std::size_t position = 1; position + wanted.size() <= candidate.size(); ++position) {
        if (candidate[position - 1] == FoldedSearchText::space && candidate[position] == wanted.front() &&
            matchesAt(candidate, position, wanted)) {
            return 5000 - std::int64_t(position);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> subsequenceScore(const Characters& candidate, const Characters& query) {
    std::size_t matched = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t position = 0; position < candidate.size() && matched < query.size(); ++position) {
        if (candidate[position] == query[matched]) {
            first = matched == 0 ? position : first;
            last = position;
            ++matched;
        }
    }
    if (matched < query.size()) {
        return std::nullopt;
    }
    const auto span = std::int64_t(last - first + 1);
    return 1000 - 10 * (span - std::int64_t(query.size())) - std::int64_t(first);
}

} // namespace

std::optional<std::int64_t> launcherMatchScore(const FoldedSearchText& query,
                                               const FoldedSearchText& candidate) {
    if (query.isEmpty()) {
        return 0;
    }
    if (candidate.isEmpty()) {
        return std::nullopt;
    }
    const Characters& characters = candidate.characters();
    if (matchesAt(characters, 0, query.characters())) {
        return 10000 - std::int64_t(characters.size());
    }
    if (auto score = wordPrefixScore(characters, query)) {
        return score;
    }
    return subsequenceScore(characters, query.characters());
}

std::optional<std::int64_t> launcherMatchScore(std::string_view query, std::string_view candidate) {
    const FoldedSearchText foldedQuery(query);
    if (foldedQuery.isEmpty()) {
        return 0;
    }
    return launcherMatchScore(foldedQuery, FoldedSearchText(candidate));
}

} // namespace wendlo
