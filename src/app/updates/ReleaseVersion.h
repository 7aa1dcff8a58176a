#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// A release's version, "1.10.2": dot-separated whole numbers, compared number by number with
// missing trailing numbers counting as zero (1.2 equals 1.2.0). Anything else is not a version.
class ReleaseVersion {
public:
    static std::optional<ReleaseVersion> parse(const std::string& text);

    friend bool operator==(const ReleaseVersion& left, const ReleaseVersion& right) {
        return compare(left, right) == 0;
    }
    friend bool operator<(const ReleaseVersion& left, const ReleaseVersion& right) {
        return compare(left, right) < 0;
    }
    const std::string& text() const { return text_; }

private:
    static int compare(const ReleaseVersion& left, const ReleaseVersion& right);

    std::vector<unsigned long> components_;
    std::string text_;
};

} // namespace wendlo
