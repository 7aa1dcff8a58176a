/*
 * Tests text and dates against the limits of a property list, answering with a reason or with
 * nothing, and joins the parts of a value's path. The reasons are string literals, so the returned
 * views stay valid.
 */
#include "platform/posix/PropertyListValueRules.h"

#include "platform/posix/Utf8Text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace wendlo {

std::optional<std::string_view> whyStringCannotBeKept(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return "it holds a NUL character";
    }
    if (!isValidUtf8(text)) {
        return "it is not UTF-8 text";
    }
    return std::nullopt;
}

std::optional<std::string_view> whyDateCannotBeKept(double secondsSinceReferenceDate) {
    // A fraction counts toward the earlier second: 2147483647.9 still fits, while -2147483648.5
    // becomes -2147483649 and is refused.
    const double seconds = std::floor(secondsSinceReferenceDate);
    if (!std::isfinite(seconds) || seconds < std::numeric_limits<std::int32_t>::min() ||
        seconds > std::numeric_limits<std::int32_t>::max()) {
        return "the date is outside 1932-12-13 to 2069-01-19";
    }
    return std::nullopt;
}

std::string PropertyListPath::text() const {
    std::string result;
    for (const std::string& part : parts_) {
        result += part;
    }
    return result;
}

} // namespace wendlo
