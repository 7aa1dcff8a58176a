#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace wendlo {

// The subrole an Accessibility window reported. Nearly every window reports one of a few names, and
// the most common ("AXStandardWindow", 16 bytes) is one byte too long for a string's inline buffer,
// so a known name is held as a view of the constant and only another name is copied.
class AccessibilitySubrole {
public:
    static constexpr std::string_view standardWindow = "AXStandardWindow";

    AccessibilitySubrole(std::string_view name) : known_(knownName(name)) {
        if (known_.data() == nullptr) {
            other_ = name;
        }
    }
    AccessibilitySubrole(const std::string& name) : AccessibilitySubrole(std::string_view(name)) {}
    AccessibilitySubrole(const char* name) : AccessibilitySubrole(std::string_view(name)) {}

    std::string_view name() const { return known_.data() ? known_ : std::string_view(other_); }
    operator std::string_view() const { return name(); }

    friend bool operator==(const AccessibilitySubrole& left, const AccessibilitySubrole& right) {
        return left.name() == right.name();
    }
    friend bool operator==(const AccessibilitySubrole& left, std::string_view right) {
        return left.name() == right;
    }
    friend bool operator==(const AccessibilitySubrole& left, const std::string& right) {
        return left.name() == right;
    }
    friend bool operator==(const AccessibilitySubrole& left, const char* right) {
        return left.name() == right;
    }
    friend std::ostream& operator<<(std::ostream& stream, const AccessibilitySubrole& subrole) {
        return stream << subrole.name();
    }

private:
    // The constant spelling `name`, or an empty view with no data for a name not among them.
    static std::string_view knownName(std::string_view name) {
        static constexpr std::string_view known[] = {
            standardWindow,           "AXDialog",  "AXSystemDialog", "AXFloatingWindow",
            "AXSystemFloatingWindow", "AXUnknown",
        };
        for (const std::string_view candidate : known) {
            if (candidate == name) {
                return candidate;
            }
        }
        return {};
    }

    std::string_view known_;
    std::string other_;
};

} // namespace wendlo
