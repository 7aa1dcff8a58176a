#include "platform/DesktopWording.h"

#include <algorithm>

namespace wendlo {

std::string_view DesktopWording::text(DesktopText key) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [key](const Entry& entry) { return entry.first == key; });
    return found == entries_.end() ? std::string_view() : found->second;
}

std::string DesktopWording::format(DesktopText key, std::string_view first, std::string_view second) const {
    const std::string_view pattern = text(key);
    std::string result;
    for (std::size_t index = 0; index < pattern.size(); ++index) {
        if (pattern[index] == '%' && index + 1 < pattern.size() &&
            (pattern[index + 1] == '1' || pattern[index + 1] == '2')) {
            result += pattern[index + 1] == '1' ? first : second;
            ++index;
        } else {
            result += pattern[index];
        }
    }
    return result;
}

} // namespace wendlo
