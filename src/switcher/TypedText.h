#pragma once

#include "platform/EventTap.h"

#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// The text a key-down types into the launcher's query: the key's string (at most 4 UTF-16 units), kept
// character by character (grapheme clusters), dropping every character one of whose scalars is a
// control character (below U+0020, or U+007F) or of general category Lm, Mn, Mc, Me or Sk. Control
// keys and the lone accents of dead keys thereby type nothing. Nothing when no character is kept.
std::optional<std::string> typedText(const EventTapSystem& events, const Event& event);

// The same filter over UTF-16 units already read from an event.
std::optional<std::string> typedText(std::u16string_view units);

} // namespace wendlo
