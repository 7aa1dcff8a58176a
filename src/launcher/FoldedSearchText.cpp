#include "launcher/FoldedSearchText.h"

#include "launcher/CodePointFoldTable.h"
#include "launcher/LauncherFolding.h"

#include <algorithm>
#include <cstring>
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

// Eight bytes at a time: the high bit of any of them marks a byte outside ASCII.
bool isAscii(std::string_view text) {
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    std::size_t index = 0;
    for (; index + 8 <= text.size(); index += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + index, 8);
        if (word & highBits) {
            return false;
        }
    }
    for (; index < text.size(); ++index) {
        if (static_cast<unsigned char>(text[index]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Writes the ASCII bytes lower-cased, without a branch, so that the compiler vectorises the loop;
// answers the end of the output.
std::uint32_t* lowerCasedAscii(const std::uint8_t* begin, const std::uint8_t* end, std::uint32_t* output) {
    for (; begin != end; ++begin, ++output) {
        const std::uint32_t byte = *begin;
        *output = byte + (byte - 'A' < 26u ? 'a' - 'A' : 0);
    }
    return output;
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
    assign(utf8Text, FoldingPath::shortest);
}

std::vector<std::uint32_t> FoldedSearchText::foldedThroughIcuForTesting(std::string_view utf8Text) {
    FoldedSearchText text;
    text.assign(utf8Text, FoldingPath::icu);
    return text.characters_;
}

void FoldedSearchText::assign(std::string_view utf8Text, FoldingPath path) {
    characters_.clear();
    if (path == FoldingPath::icu) {
        foldUnicode(utf8Text);
    } else if (isAscii(utf8Text)) {
        foldAscii(utf8Text);
    } else if (!foldSimpleCodePoints(utf8Text)) {
        characters_.clear();
        foldUnicode(utf8Text);
    }
    std::uint64_t mask = 0;
    for (const std::uint32_t character : characters_) {
        mask |= std::uint64_t(1) << (character % 64);
    }
    characterMask_ = mask;
    containsSpace_ = (mask & (std::uint64_t(1) << space)) != 0 &&
                     std::find(characters_.begin(), characters_.end(), space) != characters_.end();
}

void FoldedSearchText::foldAscii(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // Carriage return and line feed are the one pair of ASCII characters perceived as one; without a
    // carriage return, folding is a lower-casing of every byte in one loop the compiler vectorises.
    if (text.find('\r') == std::string_view::npos) {
        characters_.resize(text.size());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        lowerCasedAscii(bytes, bytes + text.size(), characters_.data());
        return;
    }
    characters_.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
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
    // A code point of n bytes folds to at most four code points, and one of one byte to one, so
    // there is room for twice the bytes; the output is written without a check per character.
    characters_.resize(2 * text.size() + 4);
    std::uint32_t* output = characters_.data();
    for (int32_t index = 0; index < length;) {
        // ASCII folds on its own except a carriage return, which may begin a pair with a line feed;
        // a run of it is lower-cased in one loop.
        int32_t runEnd = index;
        while (runEnd < length && bytes[runEnd] < 0x80 && bytes[runEnd] != '\r') {
            ++runEnd;
        }
        if (runEnd > index) {
            output = lowerCasedAscii(bytes + index, bytes + runEnd, output);
            index = runEnd;
            continue;
        }
        UChar32 codePoint = 0;
        U8_NEXT(bytes, index, length, codePoint);
        if (codePoint < 0) {
            return false;
        }
        const CodePointFold& fold = table.fold(std::uint32_t(codePoint));
        if (!fold.isSimple) {
            return false;
        }
        std::memcpy(output, fold.codePoints.data(), sizeof fold.codePoints);
        output += fold.count;
    }
    characters_.resize(std::size_t(output - characters_.data()));
    const auto trimmed = [](std::uint32_t character) {
        return character == ' ' || character == '\t' || (character >= 0x80 && isTrimmed(UChar32(character)));
    };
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
