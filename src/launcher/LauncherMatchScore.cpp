#include "launcher/LauncherMatchScore.h"

#include <algorithm>

namespace wendlo {

namespace {

using Characters = std::vector<std::uint32_t>;

bool matchesAt(const Characters& candidate, std::size_t position, const Characters& query) {
    return position + query.size() <= candidate.size() &&
           std::equal(query.begin(), query.end(), candidate.begin() + std::ptrdiff_t(position));
}

// Where the query's characters occur in order, each at its first occurrence after the previous one.
struct SubsequenceMatch {
    std::size_t first = 0;
    std::size_t last = 0;
};

std::optional<SubsequenceMatch> findSubsequence(const Characters& candidate, const Characters& query) {
    SubsequenceMatch match;
    std::size_t matched = 0;
    for (std::size_t position = 0; position < candidate.size(); ++position) {
        if (candidate[position] == query[matched]) {
            match.first = matched == 0 ? position : match.first;
            if (++matched == query.size()) {
                match.last = position;
                return match;
            }
        }
    }
    return std::nullopt;
}

// A word never contains a space, so a query holding one cannot begin a word; without one, a match
// that starts a word stays inside it. No word can begin with the query before the query's first
// character first occurs.
std::optional<std::int64_t> wordPrefixScore(const Characters& candidate, const FoldedSearchText& query,
                                            std::size_t firstOccurrence) {
    if (query.containsSpace()) {
        return std::nullopt;
    }
    const Characters& wanted = query.characters();
    for (std::size_t position = std::max<std::size_t>(firstOccurrence, 1);
         position + wanted.size() <= candidate.size(); ++position) {
        if (candidate[position] == wanted.front() && candidate[position - 1] == FoldedSearchText::space &&
            matchesAt(candidate, position, wanted)) {
            return 5000 - std::int64_t(position);
        }
    }
    return std::nullopt;
}

} // namespace

// The rules are tried in the order of their scores, but a candidate that does not hold the query as a
// subsequence can match no rule at all, so that cheaper test comes first.
std::optional<std::int64_t> launcherMatchScore(const FoldedSearchText& query,
                                               const FoldedSearchText& candidate) {
    if (query.isEmpty()) {
        return 0;
    }
    if (candidate.isEmpty() || (query.characterMask() & ~candidate.characterMask()) != 0) {
        return std::nullopt;
    }
    const Characters& characters = candidate.characters();
    const auto subsequence = findSubsequence(characters, query.characters());
    if (!subsequence) {
        return std::nullopt;
    }
    if (subsequence->first == 0 && matchesAt(characters, 0, query.characters())) {
        return 10000 - std::int64_t(characters.size());
    }
    if (auto score = wordPrefixScore(characters, query, subsequence->first)) {
        return score;
    }
    const auto span = std::int64_t(subsequence->last - subsequence->first + 1);
    return 1000 - 10 * (span - std::int64_t(query.characterCount())) - std::int64_t(subsequence->first);
}

std::optional<std::int64_t> launcherMatchScore(std::string_view query, std::string_view candidate) {
    const FoldedSearchText foldedQuery(query);
    if (foldedQuery.isEmpty()) {
        return 0;
    }
    return launcherMatchScore(foldedQuery, FoldedSearchText(candidate));
}

} // namespace wendlo
