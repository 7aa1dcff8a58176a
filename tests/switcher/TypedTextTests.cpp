/*
 * Feeds UTF-16 units to typedText and compares the text it returns, covering plain characters,
 * control codes, accents standing alone and mixed input.
 */
#include "switcher/TypedText.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wendlo {
namespace {

struct TypedTextCase {
    const char* name;
    std::u16string units;
    // Holds nullopt when no character survives, which is distinct from an empty string.
    std::optional<std::string> text;
};

TEST(TypedText, KeepsPrintableCharactersAndDropsControlsAndLoneAccents) {
    // Filtering works on whole characters, not on units. A letter followed by a combining mark
    // disappears together with its mark, while the precomposed form stays, and a surrogate pair
    // counts as one character. In mixed input just the control is removed, so a, tab, b gives ab.
    const TypedTextCase cases[] = {
        {"letter", u"a", "a"},
        {"uppercase", u"Q", "Q"},
        {"space", u" ", " "},
        {"option layer letter", u"å", "å"},
        {"nothing", u"", std::nullopt},
        {"return", u"\r", std::nullopt},
        {"escape", u"\x1B", std::nullopt},
        {"delete", u"\x7F", std::nullopt},
        {"control-c", u"\x03", std::nullopt},
        {"acute accent (Sk)", u"\u00B4", std::nullopt},
        {"diaeresis (Sk)", u"\u00A8", std::nullopt},
        {"grave accent (Sk)", u"`", std::nullopt},
        {"tilde (Sk)", u"\u02DC", std::nullopt},
        {"circumflex (Lm)", u"\u02C6", std::nullopt},
        {"lone combining acute (Mn)", u"\u0301", std::nullopt},
        {"enclosing circle (Me)", u"\u20DD", std::nullopt},
        {"devanagari vowel sign (Mc)", u"\u093E", std::nullopt},
        {"precomposed e acute", u"é", "é"},
        {"decomposed e acute is one character with a mark, dropped whole", u"e\u0301", std::nullopt},
        {"mixed: control dropped, letters kept in order", u"a\tb", "ab"},
        {"surrogate pair", u"\U0001F600", "\U0001F600"},
    };
    for (const TypedTextCase& entry : cases) {
        EXPECT_EQ(typedText(entry.units), entry.text) << entry.name;
    }
}

} // namespace
} // namespace wendlo
