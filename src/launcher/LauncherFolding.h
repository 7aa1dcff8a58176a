#pragma once

#include <unicode/unistr.h>

namespace wendlo {

// Case- and diacritic-insensitive folding: full default case folding, canonical decomposition, every
// nonspacing mark removed, canonical composition. Nothing is trimmed.
icu::UnicodeString foldCaseAndDiacritics(const icu::UnicodeString& text);

} // namespace wendlo
