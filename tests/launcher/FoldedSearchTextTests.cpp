#include "launcher/FoldedSearchText.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace wendlo {
namespace {

// ASCII text takes a short path; it must fold exactly as the full Unicode path does. A trailing
// no-break space sends the same text down the Unicode path without changing what it folds to.
TEST(FoldedSearchTextTest, AsciiShortPathAgreesWithTheUnicodePath) {
    std::mt19937 random(20261218);
    const std::string alphabet = "aZ \t\r\n.-_09Qz\x01~";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int count = length(random); count > 0; --count) {
            text += alphabet[pick(random)];
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(FoldedSearchText(text).characters(), FoldedSearchText(text + "\u00A0").characters());
    }
}

TEST(FoldedSearchTextTest, EqualCharactersGetEqualNumbersAcrossTexts) {
    const FoldedSearchText first("🇫🇷 é");
    const FoldedSearchText second("🇫🇷🇫🇷");
    ASSERT_EQ(first.characterCount(), 3u);
    ASSERT_EQ(second.characterCount(), 2u);
    EXPECT_EQ(first.characters()[0], second.characters()[0]);
    EXPECT_EQ(second.characters()[0], second.characters()[1]);
    EXPECT_EQ(first.characters()[2], std::uint32_t('e'));
    EXPECT_TRUE(first.containsSpace());
    EXPECT_FALSE(second.containsSpace());
}

} // namespace
} // namespace wendlo
