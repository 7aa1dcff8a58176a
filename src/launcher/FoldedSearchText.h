#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wendlo {

// Text prepared for launcher matching: folded case- and diacritic-insensitively (full case folding,
// then every nonspacing mark removed from the canonical decomposition, recomposed), trimmed of spaces
// and tabs (general category Zs and U+0009, not line breaks) at both ends, and split into user-perceived
// characters (extended grapheme clusters). Each character is one number: its code point when it is a
// single code point, otherwise a number above the code-point range that stands for exactly that
// sequence of code points in this process. Two characters are equal exactly when their numbers are,
// so matching compares numbers only.
//
// Folding text that needs normalisation or segmentation costs a microsecond or more with ICU; ASCII
// text, and text whose every code point folds on its own (see CodePointFoldTable), take short paths
// with the same result. Still, fold each candidate once and keep it, then score as often as needed.
class FoldedSearchText {
public:
    static constexpr std::uint32_t space = 0x20;

    FoldedSearchText() = default;
    explicit FoldedSearchText(std::string_view utf8Text);
    // Folds other text into this one, reusing its storage: for folding many texts in a row.
    void assign(std::string_view utf8Text);

    // What the full ICU path alone makes of the text, for checking that the short paths agree with it.
    static std::vector<std::uint32_t> foldedThroughIcuForTesting(std::string_view utf8Text);

    bool isEmpty() const { return characters_.empty(); }
    std::size_t characterCount() const { return characters_.size(); }
    const std::vector<std::uint32_t>& characters() const { return characters_; }
    bool containsSpace() const { return containsSpace_; }
    // One bit for each character value modulo 64: a candidate lacking a bit the query has cannot
    // contain the query's characters, which rules most candidates out without looking at them.
    std::uint64_t characterMask() const { return characterMask_; }

private:
    enum class FoldingPath { shortest, icu };
    void assign(std::string_view utf8Text, FoldingPath path);
    void foldAscii(std::string_view text);
    // False, leaving partial work behind, when some code point is not simple (see CodePointFoldTable).
    bool foldSimpleCodePoints(std::string_view text);
    void foldUnicode(std::string_view text);

    std::vector<std::uint32_t> characters_;
    bool containsSpace_ = false;
    std::uint64_t characterMask_ = 0;
};

} // namespace wendlo
