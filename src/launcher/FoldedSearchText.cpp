#include "launcher/FoldedSearchText.h"

#include "launcher/CodePointFoldTable.h"
#include "launcher/LauncherFolding.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unordered_map>

namespace wendlo {

namespace {

constexpr std::uint32_t firstClusterNumber = 0x110000;

// Numbers for the characters made of several code points. The table only grows, by one entry per
// distinct such character the process has seen; one thread, as everything else.
std::uint32_t numberForCluster(const std::u32string& codePoints) {
    static std::unordered_map<std::u32string, std::uint32_t> numbers;
    const auto [entry, inserted] =
        numbers.try_emplace(codePoints, firstClusterNumber + static_cast<std::uint32_t>(numbers.size()));
    return entry->second;
}

bool isTrimmed(UChar32 codePoint) {
    return codePoint == '\t' || u_charType(codePoint) == U_SPACE_SEPARATOR;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

icu::UnicodeString foldedAndTrimmed(std::string_view text) {
    icu::UnicodeString composed = foldCaseAndDiacritics(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))));
    int32_t end = composed.length();
    while (end > 0 && isTrimmed(composed.char32At(end - 1))) {
        end = composed.moveIndex32(end, -1);
    }
    int32_t start = 0;
    while (start < end && isTrimmed(composed.char32At(start))) {
        start = composed.moveIndex32(start, 1);
    }
    composed.retainBetween(start, end);
    return composed;
}

icu::BreakIterator* characterBreakIterator() {
    static const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

} // namespace

FoldedSearchText::FoldedSearchText(std::string_view utf8Text) {
    assign(utf8Text);
}

void FoldedSearchText::assign(std::string_view utf8Text) {
    characters_.clear();
    if (isAscii(utf8Text)) {
        foldAscii(utf8Text);
    } else if (!foldSimpleCodePoints(utf8Text)) {
        characters_.clear();
        foldUnicode(utf8Text);
    }
    characterMask_ = 0;
    for (const std::uint32_t character : characters_) {
        characterMask_ |= std::uint64_t(1) << (character % 64);
    }
    containsSpace_ = (characterMask_ & (std::uint64_t(1) << space)) != 0 &&
                     std::find(characters_.begin(), characters_.end(), space) != characters_.end();
}

void FoldedSearchText::foldAscii(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    characters_.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Carriage return and line feed are the one pair of ASCII characters perceived as one.
        if (text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n') {
            characters_.push_back(numberForCluster(U"\r\n"));
            ++index;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[index]);
        characters_.push_back(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
}

bool FoldedSearchText::foldSimpleCodePoints(std::string_view text) {
    CodePointFoldTable& table = CodePointFoldTable::shared();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = int32_t(text.size());
    for (int32_t index = 0; index < length;) {
        UChar32 codePoint = 0;
        U8_NEXT(bytes, index, length, codePoint);
        if (codePoint < 0) {
            return false;
        }
        const CodePointFold& fold = table.fold(std::uint32_t(codePoint));
        if (!fold.isSimple) {
            return false;
        }
        characters_.insert(characters_.end(), fold.codePoints.begin(), fold.codePoints.begin() + fold.count);
    }
    const auto trimmed = [](std::uint32_t character) { return isTrimmed(UChar32(character)); };
    const auto last = std::find_if_not(characters_.rbegin(), characters_.rend(), trimmed).base();
    characters_.erase(last, characters_.end());
    characters_.erase(characters_.begin(), std::find_if_not(characters_.begin(), characters_.end(), trimmed));
    return true;
}

void FoldedSearchText::foldUnicode(std::string_view text) {
    const icu::UnicodeString folded = foldedAndTrimmed(text);
    icu::BreakIterator* iterator = characterBreakIterator();
    if (!iterator) {
        return;
    }
    iterator->setText(folded);
    std::u32string cluster;
    for (int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        cluster.clear();
        for (int32_t index = start; index < end; index = folded.moveIndex32(index, 1)) {
            cluster.push_back(static_cast<char32_t>(folded.char32At(index)));
        }
        characters_.push_back(cluster.size() == 1 ? static_cast<std::uint32_t>(cluster[0])
                                                  : numberForCluster(cluster));
    }
}

} // namespace wendlo
