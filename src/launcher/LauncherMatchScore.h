#pragma once

#include "launcher/FoldedSearchText.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace wendlo {

// The launcher's ranking rule. Nothing means no match; higher is better. After folding both texts
// (see FoldedSearchText), counting in user-perceived characters:
// - an empty query matches everything with 0;
// - an empty candidate matches nothing;
// - a candidate that begins with the query scores 10000 minus the candidate's length;
// - otherwise, when a word of the candidate (split at every space, empty words kept) begins with the
//   query, 5000 minus the offset of the first such word;
// - otherwise, when the query's characters occur in order (each at its first occurrence after the
//   previous one), 1000 - 10 * (span - query length) - position of the first, which may be negative.
std::optional<std::int64_t> launcherMatchScore(std::string_view query, std::string_view candidate);

// The same on texts folded beforehand, which is how the launcher modes score on every keystroke.
std::optional<std::int64_t> launcherMatchScore(const FoldedSearchText& query,
                                               const FoldedSearchText& candidate);

} // namespace wendlo
