/*
 * Accepts text as a URL by its characters alone: a scheme up to the first colon, then permitted
 * ASCII characters and percent escapes. Accepted text is kept unchanged.
 */
#include "platform/URL.h"

#include <cctype>

namespace wendlo {

namespace {

// Plain range comparisons keep the answer independent of the locale and turn away non-ASCII bytes.
bool isAsciiAlpha(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isAsciiDigit(char character) {
    return character >= '0' && character <= '9';
}

bool isHexDigit(char character) {
    return isAsciiDigit(character) || (character >= 'a' && character <= 'f') ||
           (character >= 'A' && character <= 'F');
}

bool isUrlCharacter(char character) {
    static constexpr std::string_view punctuation = "-._~:/?#[]@!$&'()*+,;=";
    return isAsciiAlpha(character) || isAsciiDigit(character) ||
           punctuation.find(character) != std::string_view::npos;
}

} // namespace

std::optional<URL> URL::fromString(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Order matters: empty text has no colon, so it is refused before front() is reached.
    if (colon == 0 || colon == std::string_view::npos || !isAsciiAlpha(text.front())) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < colon; ++index) {
        const char character = text[index];
        if (!isAsciiAlpha(character) && !isAsciiDigit(character) && character != '+' && character != '-' &&
            character != '.') {
            return std::nullopt;
        }
    }
    // Nothing need follow the colon: "a:" passes.
    for (std::size_t index = colon + 1; index < text.size(); ++index) {
        const char character = text[index];
        if (character == '%') {
            // Both digits must lie inside the text: in "a:%4" index 2 plus 2 equals the size 4, so
            // it is refused.
            if (index + 2 >= text.size() || !isHexDigit(text[index + 1]) || !isHexDigit(text[index + 2])) {
                return std::nullopt;
            }
            // Skips the two digits; the loop's own increment then passes the last one.
            index += 2;
        } else if (!isUrlCharacter(character)) {
            return std::nullopt;
        }
    }
    return URL(std::string(text));
}

} // namespace wendlo
