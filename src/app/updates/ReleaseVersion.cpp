/*
 * Parses dotted version numbers and orders them by value, keeping the original text for display.
 */
#include "app/updates/ReleaseVersion.h"

#include <charconv>

namespace wendlo {

std::optional<ReleaseVersion> ReleaseVersion::parse(const std::string& text) {
    constexpr std::size_t maximumComponents = 8;
    ReleaseVersion version;
    version.text_ = text;
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    while (true) {
        unsigned long component = 0;
        const auto [next, error] = std::from_chars(position, end, component);
        // from_chars takes no sign or leading space and reports overflow, so "-1", "1..2" and "1."
        // all fail here. A ninth number is refused because eight are already stored.
        if (error != std::errc() || next == position || version.components_.size() == maximumComponents) {
            return std::nullopt;
        }
        version.components_.push_back(component);
        position = next;
        if (position == end) {
            return version;
        }
        if (*position != '.') {
            return std::nullopt;
        }
        ++position;
    }
}

int ReleaseVersion::compare(const ReleaseVersion& left, const ReleaseVersion& right) {
    const std::size_t count = std::max(left.components_.size(), right.components_.size());
    // The first difference decides: for 1.9 and 1.10 the leading numbers match, then 9 is less
    // than 10, giving -1.
    for (std::size_t index = 0; index < count; ++index) {
        const unsigned long a = index < left.components_.size() ? left.components_[index] : 0;
        const unsigned long b = index < right.components_.size() ? right.components_[index] : 0;
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return 0;
}

} // namespace wendlo
