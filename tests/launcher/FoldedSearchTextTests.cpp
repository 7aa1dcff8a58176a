#include "launcher/FoldedSearchText.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace wendlo {
namespace {

std::vector<std::uint32_t> foldedThroughIcu(const std::string& text) {
    return FoldedSearchText::foldedThroughIcuForTesting(text);
}

std::string randomText(std::mt19937& random, const std::vector<std::string>& alphabet, int maximumLength) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (int count = std::uniform_int_distribution<int>(0, maximumLength)(random); count > 0; --count) {
        text += alphabet[pick(random)];
    }
    return text;
}

// ASCII text and text of simple code points take short paths; they must fold exactly as ICU does.
TEST(FoldedSearchTextTest, ShortPathsAgreeWithTheIcuPath) {
    std::mt19937 random(20261218);
    const std::vector<std::vector<std::string>> alphabets = {
        {"a", "Z", " ", "\t", "\r", "\n", ".", "0", "Q", "\x01", "~"},
        {"a", "Z",      " ",  "\t",       "É", "é",  "e\u0301",      "ß",    "ﬁ",      "İ",
         "Σ", "ς",      "Ί",  "Ё",        "й", "ガ", "カ",           "東",   "\u00A0", "\u3000",
         "Å", "\u212B", "🇫🇷", "👍🏽", "ﾞ", "가", "\u1100\u1161", "\r\n", "\n"},
        // Lone emoji, marks and variation selectors that fold away, and what joins them after all.
        {"a",      "E",      " ",      "é",  "\u0301", "\u0323", "\u0344",     "\uFE0F",
         "\u200D", "🎉",      "✈",      "©",  "👩",      "💻",      "\U0001F3FD", "\u0915",
         "\u094D", "\u1100", "\u1161", "\r", "\n",     "\u00A0", "ß"},
        // The launcher's own candidates: ASCII words beside accented, Cyrillic, Han and emoji ones.
        {"Report ", "Café ", "Déjà ", "Straße ", "Отчёт ", "会議資料 ", "🎉 ", "✈️ ", "(1,234) ", "\t"},
    };
    for (const auto& alphabet : alphabets) {
        for (int round = 0; round < 3000; ++round) {
            const std::string text = randomText(random, alphabet, 8);
            SCOPED_TRACE(::testing::PrintToString(text));
            EXPECT_EQ(FoldedSearchText(text).characters(), foldedThroughIcu(text));
        }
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
