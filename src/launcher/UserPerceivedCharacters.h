#pragma once

#include <string>

namespace wendlo {

// Removes the last user-perceived character (extended grapheme cluster) of UTF-8 text, so that
// deleting "é" typed as "e" plus a combining accent, a flag or a family emoji removes all of it.
// Invalid bytes count as one character each. Empty text stays empty.
void removeLastUserPerceivedCharacter(std::string& utf8Text);

} // namespace wendlo
