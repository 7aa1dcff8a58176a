#include "launcher/LocalizedCaseInsensitiveCollation.h"

#include <string_view>
#include <unicode/coll.h>
#include <unicode/unistr.h>
#include <vector>

namespace wendlo {

namespace {
// The "C" and "POSIX" locales collate by code point, upper case first, which no user of the platform
// meets; they stand for "no preference", so the root collation serves.
icu::Locale collationLocale() {
    const icu::Locale& locale = icu::Locale::getDefault();
    return std::string_view(locale.getVariant()) == "POSIX" ? icu::Locale::getRoot() : locale;
}
} // namespace

LocalizedCaseInsensitiveCollation::LocalizedCaseInsensitiveCollation() {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(collationLocale(), status));
    if (U_FAILURE(status)) {
        collator_.reset();
        return;
    }
    collator_->setStrength(icu::Collator::SECONDARY);
}

LocalizedCaseInsensitiveCollation::~LocalizedCaseInsensitiveCollation() = default;

std::string LocalizedCaseInsensitiveCollation::sortKey(std::string_view utf8Text) const {
    if (!collator_) {
        return std::string(utf8Text);
    }
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8Text.data(), int32_t(utf8Text.size())));
    std::vector<uint8_t> key(64);
    int32_t length = collator_->getSortKey(text, key.data(), int32_t(key.size()));
    if (length > int32_t(key.size())) {
        key.resize(std::size_t(length));
        length = collator_->getSortKey(text, key.data(), length);
    }
    // The key ends in a zero byte, which adds nothing to the order.
    return std::string(key.begin(), key.begin() + std::max<int32_t>(length - 1, 0));
}

} // namespace wendlo
