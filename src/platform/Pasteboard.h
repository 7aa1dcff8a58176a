#pragma once

#include <optional>
#include <string>

namespace wendlo {

// The general pasteboard (the clipboard), as far as the program writes plain text to it.
// Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void clearContents() = 0;
    virtual void setString(const std::string& text) = 0;
    // The plain text on the pasteboard, if any.
    virtual std::optional<std::string> string() const = 0;
};

} // namespace wendlo
