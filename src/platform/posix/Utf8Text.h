#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// Whether `text` is a sequence of whole UTF-8 characters.
bool isValidUtf8(std::string_view text);

// The UTF-8 form of big-endian UTF-16 code units (two bytes each); nothing when a surrogate is unpaired.
std::optional<std::string> utf8OfBigEndianUtf16(std::string_view units);

} // namespace wendlo
