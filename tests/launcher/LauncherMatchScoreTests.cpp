/*
 * Pins down the score that ranks launcher candidates, first with worked examples and then by
 * comparison with a slow, literal version of the rule on random texts. A prefix of the whole
 * candidate beats a prefix of a later word, which beats scattered characters in the right order;
 * no value at all means no match. Both sides are folded to one number per perceived character
 * before they are compared, so lengths and offsets count characters and not bytes.
 */
#include "launcher/LauncherMatchScore.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace wendlo {
namespace {

struct ScoreCase {
    const char* name;
    std::string query;
    std::string candidate;
    // No value means that the candidate does not match. That differs from 0, the score for an
    // empty query, and from a negative score, which is still a match.
    std::optional<std::int64_t> expected;
};

// Found by googletest through the argument's namespace, so a failure shows the case's name instead
// of the raw bytes of the struct.
void PrintTo(const ScoreCase& scoreCase, std::ostream* stream) {
    *stream << scoreCase.name;
}

class LauncherMatchScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(LauncherMatchScoreTest, ScoresAsTheRuleSays) {
    const ScoreCase& scoreCase = GetParam();
    // Folds both strings within the call, while the overload below takes texts that are already
    // folded. Each case goes through both, so they cannot drift apart.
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

// Two of the sums, traced: "t p" finds its characters at 8, 12 and 13 of "safari start page", a
// span of 6 for 3 characters, hence three skipped and 1000 - 30 - 8. In "xaxxab" the search takes
// the first "a" at 1 and then "b" at 5, although a tighter pair follows, hence 1000 - 30 - 1. With
// 200 characters skipped the score falls to -1000 and still counts as a match.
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

// The rule written out step by step over the folded characters, to check the fast one against.
std::optional<std::int64_t> referenceScore(const FoldedSearchText& foldedQuery,
                                           const FoldedSearchText& foldedCandidate) {
    // The folded texts have already lost their surrounding blanks, so a query of spaces and tabs
    // arrives here empty.
    const std::vector<std::uint32_t>& query = foldedQuery.characters();
    const std::vector<std::uint32_t>& candidate = foldedCandidate.characters();
    // Comes before the check of the candidate, because an empty query matches even an empty
    // candidate.
    if (query.empty()) {
        return 0;
    }
    if (candidate.empty()) {
        return std::nullopt;
    }
    // The size comparison has to come first: std::equal reads as many characters from the text as
    // the query has.
    auto beginsWith = [&](const std::vector<std::uint32_t>& text) {
        return text.size() >= query.size() && std::equal(query.begin(), query.end(), text.begin());
    };
    // Looks at the whole candidate, spaces included, so "safari start page" can match here
    // although it could not match within a single word.
    if (beginsWith(candidate)) {
        return 10000 - std::int64_t(candidate.size());
    }
    // Starts with one empty piece, so the first character has somewhere to go. Two spaces in a row
    // leave an empty piece between them, which keeps the later offsets true: in "a  b" the pieces
    // start at 0, 2 and 3.
    std::vector<std::vector<std::uint32_t>> pieces(1);
    for (std::uint32_t character : candidate) {
        if (character == ' ') {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(character);
        }
    }
    std::int64_t offset = 0;
    for (const auto& piece : pieces) {
        if (beginsWith(piece)) {
            return 5000 - offset;
        }
        // The added 1 stands for the space that ended the piece. For "sta" in "safari start page"
        // the offset becomes 6 + 1, which gives 5000 - 7.
        offset += std::int64_t(piece.size()) + 1;
    }
    std::vector<std::size_t> positions;
    // The number of positions found is also the index of the next query character to look for.
    // Stopping once all are found keeps that index in range.
    for (std::size_t position = 0; position < candidate.size() && positions.size() < query.size();
         ++position) {
        if (candidate[position] == query[positions.size()]) {
            positions.push_back(position);
        }
    }
    if (positions.size() < query.size()) {
        return std::nullopt;
    }
    // The query is not empty at this point, so there is a first and a last position, and the last
    // is not smaller, so the unsigned difference cannot wrap.
    const auto span = std::int64_t(positions.back() - positions.front() + 1);
    // For "sfr" the positions are 0, 2 and 4: a span of 5, two characters skipped, 1000 - 20 - 0 =
    // 980. The sizes are made signed because the result may be negative.
    return 1000 - 10 * (span - std::int64_t(query.size())) - std::int64_t(positions.front());
}

TEST(LauncherMatchScorePropertyTest, AgreesWithTheRuleWrittenOutOnRandomTexts) {
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(4711);
    // Few and short pieces make matches of each kind frequent. They include both spellings of the
    // accented e, a double space and a flag of two code points, where counting bytes or code
    // points would go wrong.
    const std::vector<std::string> pieces = {"a",       "b",  "A",  " ",  "  ", "é",
                                             "e\u0301", "\t", "ab", "ba", "🇫🇷", "x"};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    auto makeText = [&](int maximumLength) {
        std::string text;
        for (int count = std::uniform_int_distribution<int>(0, maximumLength)(random); count > 0; --count) {
            text += pieces[pick(random)];
        }
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        // Drawn in a statement of its own, before the candidate, because both use the same
        // generator and the order of the draws decides the texts.
        const std::string query = makeText(3);
        const std::string candidate = makeText(10);
        SCOPED_TRACE(::testing::PrintToString(query) + " in " + ::testing::PrintToString(candidate));
        EXPECT_EQ(launcherMatchScore(query, candidate),
                  referenceScore(FoldedSearchText(query), FoldedSearchText(candidate)));
    }
}

} // namespace
} // namespace wendlo
