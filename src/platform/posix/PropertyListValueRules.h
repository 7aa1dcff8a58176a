#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// What a domain can hold, shared by the decoders (which leave out what it cannot, saying why) and the
// encoder (which refuses it): every string and key is UTF-8 without NUL characters, since the library
// that writes the file takes C strings and converts them to UTF-16; every date is a whole number of
// seconds that fits 32 bits, since that is all the library's dates hold (1901-12-13 to 2038-01-19 of
// the Unix epoch, counted from 2001 here: 1932-12-13 to 2069-01-19).

// Why `text` cannot be a string or key of a domain, or nothing when it can.
std::optional<std::string_view> whyStringCannotBeKept(std::string_view text);

// Why a date this many seconds after 2001-01-01 cannot be kept, or nothing when it can.
std::optional<std::string_view> whyDateCannotBeKept(double secondsSinceReferenceDate);

// A value of a file that the decoded domain leaves out, and why.
struct DroppedPropertyListValue {
    std::string path;   // the keys and indexes down to it: "outer.inner[2]"
    std::string reason; // "it holds a NUL character", …

    friend bool operator==(const DroppedPropertyListValue&, const DroppedPropertyListValue&) = default;
};

// The path of the value being decoded, kept as the decoders descend.
class PropertyListPath {
public:
    void pushKey(std::string_view key) {
        parts_.push_back(parts_.empty() ? std::string(key) : "." + std::string(key));
    }
    void pushIndex(std::size_t index) { parts_.push_back("[" + std::to_string(index) + "]"); }
    void pop() { parts_.pop_back(); }
    std::string text() const;

private:
    std::vector<std::string> parts_;
};

} // namespace wendlo
