#include "launcher/UserPerceivedCharacters.h"

#include <memory>
#include <optional>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace wendlo {

namespace {

// Where the last character starts, in bytes; nothing when ICU could not segment the text.
std::optional<std::size_t> lastCharacterStart(const std::string& utf8Text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator) {
        return std::nullopt;
    }
    UText* text = utext_openUTF8(nullptr, utf8Text.data(), int64_t(utf8Text.size()), &status);
    iterator->setText(text, status);
    // Over UTF-8 text the boundaries are byte offsets.
    const int32_t start = iterator->preceding(int32_t(utf8Text.size()));
    iterator.reset();
    utext_close(text);
    if (U_FAILURE(status) || start == icu::BreakIterator::DONE) {
        return std::nullopt;
    }
    return std::size_t(start);
}

// Without ICU's help at least no code point is cut in half.
std::size_t lastCodePointStart(const std::string& utf8Text) {
    std::size_t start = utf8Text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(utf8Text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return start;
}

} // namespace

void removeLastUserPerceivedCharacter(std::string& utf8Text) {
    if (utf8Text.empty()) {
        return;
    }
    utf8Text.resize(lastCharacterStart(utf8Text).value_or(lastCodePointStart(utf8Text)));
}

} // namespace wendlo
