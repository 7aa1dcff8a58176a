#include "launcher/LauncherMatchScore.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wendlo {
namespace {

struct ScoreCase {
    const char* name;
    std::string query;
    std::string candidate;
    std::optional<std::int64_t> expected;
};

void PrintTo(const ScoreCase& scoreCase, std::ostream* stream) {
    *stream << scoreCase.name;
}

class LauncherMatchScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(LauncherMatchScoreTest, ScoresAsTheRuleSays) {
    const ScoreCase& scoreCase = GetParam();
    EXPECT_EQ(launcherMatchScore(scoreCase.query, scoreCase.candidate), scoreCase.expected);
    // The keystroke path, on texts folded beforehand, agrees with the plain one.
    EXPECT_EQ(launcherMatchScore(FoldedSearchText(scoreCase.query), FoldedSearchText(scoreCase.candidate)),
              scoreCase.expected);
}

// Against "Safari Start Page", 17 characters.
INSTANTIATE_TEST_SUITE_P(SafariStartPage, LauncherMatchScoreTest,
                         ::testing::Values(ScoreCase{"prefix", "saf", "Safari Start Page", 10000 - 17},
                                           ScoreCase{"wordPrefix", "sta", "Safari Start Page", 5000 - 7},
                                           ScoreCase{"subsequence", "sfr", "Safari Start Page", 980},
                                           ScoreCase{"noMatch", "xyz", "Safari Start Page", std::nullopt},
                                           ScoreCase{"wholeCandidate", "safari start page",
                                                     "Safari Start Page", 10000 - 17},
                                           ScoreCase{"laterWord", "page", "Safari Start Page", 5000 - 13}),
                         [](const auto& info) { return std::string(info.param.name); });

// Case and accents are ignored on both sides; lengths count the folded characters.
INSTANTIATE_TEST_SUITE_P(
    CaseAndAccents, LauncherMatchScoreTest,
    ::testing::Values(ScoreCase{"accentInCandidateWord", "cafe", "Notes Café Menu", 5000 - 6},
                      ScoreCase{"accentInQuery", "CAFÉ", "cafe", 10000 - 4},
                      ScoreCase{"combiningAccentIsOneCharacter", "cafe", "Cafe\u0301", 10000 - 4},
                      ScoreCase{"upperCaseAccents", "elan", "ÉLAN VITAL", 10000 - 10},
                      ScoreCase{"sharpSFoldsToSs", "strasse", "Straße", 10000 - 7},
                      ScoreCase{"greekFinalSigmaAndTonos", "σοφια", "ΣΟΦΊΑ", 10000 - 5},
                      ScoreCase{"cyrillicWord", "мир", "Привет Мир", 5000 - 7},
                      ScoreCase{"cjkSubsequence", "东京", "东北京都", 1000 - 10 * 1 - 0}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LauncherMatchScoreTest,
    ::testing::Values(ScoreCase{"emptyQueryMatchesAll", "", "Anything", 0},
                      ScoreCase{"emptyQueryMatchesEmpty", "", "", 0},
                      ScoreCase{"spacesAndTabsAreEmpty", " \t  ", "Anything", 0},
                      ScoreCase{"emptyCandidate", "a", "", std::nullopt},
                      ScoreCase{"blankCandidate", "a", " \t ", std::nullopt},
                      ScoreCase{"queryTrimmed", "\t saf  ", "Safari Start Page", 10000 - 17},
                      ScoreCase{"candidateTrimmed", "saf", "  Safari\t", 10000 - 6},
                      ScoreCase{"noBreakSpaceTrimmed", "\u00A0saf", "Safari", 10000 - 6},
                      ScoreCase{"lineBreakNotTrimmed", "saf\n", "Safari", std::nullopt},
                      ScoreCase{"emptyWordsKeepTheirOffsets", "b", "a  b", 5000 - 3},
                      ScoreCase{"queryWithSpaceStartsNoWord", "t p", "Safari Start Page", 1000 - 10 * 3 - 8},
                      ScoreCase{"firstOccurrenceGreedy", "ab", "xaxxab", 1000 - 10 * 3 - 1},
                      ScoreCase{"spreadOutMatchIsNegative", "az", "a" + std::string(200, 'x') + "z",
                                1000 - 10 * 200},
                      ScoreCase{"queryLongerThanCandidate", "safari", "saf", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A character is what the user perceives: a family emoji is one, and one of its parts is not it.
INSTANTIATE_TEST_SUITE_P(
    UserPerceivedCharacters, LauncherMatchScoreTest,
    ::testing::Values(ScoreCase{"emojiCountsOnce", "family", "👨‍👩‍👧 Family", 5000 - 2},
                      ScoreCase{"partOfAnEmojiIsNotIt", "👨", "👨‍👩‍👧 Family", std::nullopt},
                      ScoreCase{"wholeEmojiMatches", "👨‍👩‍👧", "👨‍👩‍👧 Family",
                                10000 - 8},
                      ScoreCase{"flagIsOneCharacter", "de", "🇩🇪 Deutsch", 5000 - 2},
                      ScoreCase{"crLfIsOneCharacter", "ab", "a\r\nb", 1000 - 10 * 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wendlo
