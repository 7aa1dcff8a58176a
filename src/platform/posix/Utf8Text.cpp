/*
 * Checks UTF-8 by its lead and continuation bytes, and converts big-endian UTF-16 to UTF-8 one
 * code point at a time, joining surrogate pairs on the way.
 */
#include "platform/posix/Utf8Text.h"

#include <cstdint>

namespace wendlo {

bool isValidUtf8(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[index]);
        // The lead byte's high bits give the length: 0xC3 starts with 110, so two bytes. A
        // continuation byte in this place, such as 0xA9, matches no pattern and gives 0.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        // Must precede the loop below, which reads up to length - 1 bytes further on.
        if (length == 0 || index + length > text.size()) {
            return false;
        }
        for (std::size_t continuation = 1; continuation < length; ++continuation) {
            if ((static_cast<unsigned char>(text[index + continuation]) & 0xC0) != 0x80) {
                return false;
            }
        }
        index += length;
    }
    return true;
}

std::optional<std::string> utf8OfBigEndianUtf16(std::string_view units) {
    const auto unitAt = [&](std::size_t index) -> std::uint32_t {
        // Without the unsigned casts, a byte such as 0xD8 could be sign-extended and spoil the
        // combined unit.
        return (static_cast<unsigned char>(units[2 * index]) << 8) |
               static_cast<unsigned char>(units[2 * index + 1]);
    };
    const std::size_t count = units.size() / 2;
    std::string text;
    text.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        std::uint32_t point = unitAt(index);
        // A low half seen here has no partner, because the branch below consumes the low half of
        // each pair.
        if (point >= 0xDC00 && point <= 0xDFFF) {
            return std::nullopt;
        }
        if (point >= 0xD800 && point <= 0xDBFF) {
            // The end is tested first, so a high half in last place is refused without reading
            // past the input.
            if (index + 1 == count || unitAt(index + 1) < 0xDC00 || unitAt(index + 1) > 0xDFFF) {
                return std::nullopt;
            }
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the increment skips
            // its second unit.
            point = 0x10000 + ((point - 0xD800) << 10) + (unitAt(++index) - 0xDC00);
        }
        if (point < 0x80) {
            text += static_cast<char>(point);
        } else if (point < 0x800) {
            // 0xE9 becomes C3 A9: the top bits go into the lead byte, the low six into the
            // continuation byte.
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            text += static_cast<char>(0xE0 | (point >> 12));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            // 0x1F600 becomes F0 9F 98 80.
            text += static_cast<char>(0xF0 | (point >> 18));
            text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return text;
}

} // namespace wendlo
