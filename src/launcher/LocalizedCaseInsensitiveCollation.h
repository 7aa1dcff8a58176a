#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace wendlo {

// The ordering of the platform's localised case-insensitive comparison: the current locale's ICU
// collation at secondary strength (case ignored, accents not). Sort keys compare byte by byte in that
// order, so names can be ranked on every keystroke without collating them again.
class LocalizedCaseInsensitiveCollation {
public:
    LocalizedCaseInsensitiveCollation();
    ~LocalizedCaseInsensitiveCollation();
    LocalizedCaseInsensitiveCollation(const LocalizedCaseInsensitiveCollation&) = delete;
    LocalizedCaseInsensitiveCollation& operator=(const LocalizedCaseInsensitiveCollation&) = delete;

    // Without a collator for the locale the key is the text itself, which orders by code point.
    std::string sortKey(std::string_view utf8Text) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace wendlo
