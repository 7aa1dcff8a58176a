/*
 * Turns the UTF-16 units of a key event into UTF-8 text, or into nothing. The event overload reads
 * the units into a small buffer and passes a view of them to the other overload, which splits them
 * into grapheme clusters with ICU and joins those that pass the filter. Calls share one break
 * iterator and its text, so they must not overlap.
 */
#include "switcher/TypedText.h"

#include <array>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace wendlo {
namespace {

constexpr std::size_t maximumTypedUnits = 4;

bool isDroppedScalar(UChar32 scalar) {
    if (scalar < 0x20 || scalar == 0x7F) {
        return true;
    }
    switch (u_charType(scalar)) {
    case U_MODIFIER_LETTER:
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_MODIFIER_SYMBOL:
        return true;
    default:
        return false;
    }
}

bool isKeptCharacter(const icu::UnicodeString& text, int32_t start, int32_t end) {
    // Advances by code point, so a surrogate pair is tested as one scalar.
    for (int32_t index = start; index < end; index = text.moveIndex32(index, 1)) {
        if (isDroppedScalar(text.char32At(index))) {
            // One dropped scalar rejects the whole cluster: "e" followed by U+0301 is dropped,
            // while the single scalar U+00E9 is kept.
            return false;
        }
    }
    return true;
}

// One character iterator for the program's single thread, made on first use. It keeps a reference to
// the text it scans, so the text lives beside it rather than on a caller's stack.
struct CharacterScanner {
    icu::UnicodeString text;
    std::unique_ptr<icu::BreakIterator> iterator;

    CharacterScanner() {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            // The scanner is built once, so after a failure here every later call returns nothing.
            iterator.reset();
        }
    }
};

CharacterScanner& characterScanner() {
    static CharacterScanner scanner;
    return scanner;
}

} // namespace

std::optional<std::string> typedText(std::u16string_view units) {
    CharacterScanner& scanner = characterScanner();
    if (units.empty() || !scanner.iterator) {
        return std::nullopt;
    }
    icu::UnicodeString& text = scanner.text;
    text.setTo(units.data(), static_cast<int32_t>(units.size()));
    icu::BreakIterator* iterator = scanner.iterator.get();
    iterator->setText(text);
    icu::UnicodeString kept;
    // Each pass covers the units from start up to, but not including, end: "ab" gives 0 to 1, then
    // 1 to 2.
    for (int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        if (isKeptCharacter(text, start, end)) {
            kept.append(text, start, end - start);
        }
    }
    if (kept.isEmpty()) {
        return std::nullopt;
    }
    std::string result;
    kept.toUTF8String(result);
    return result;
}

std::optional<std::string> typedText(const EventTapSystem& events, const Event& event) {
    std::array<char16_t, maximumTypedUnits> buffer{};
    const std::size_t count = events.keyboardUnicodeString(event, buffer.size(), buffer.data());
    // The count is capped so that the view cannot reach past the buffer if a larger length is
    // reported.
    return typedText(std::u16string_view(buffer.data(), std::min(count, buffer.size())));
}

} // namespace wendlo
