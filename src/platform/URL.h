#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// An absolute URL (NSURL URLWithString:): a scheme, a colon, and the rest made only of the characters
// a URL may carry (letters, digits, "-._~:/?#[]@!$&'()*+,;=" and percent escapes of two hex digits).
// Text with spaces, other characters or a broken escape is no URL, as the platform refuses it.
class URL {
public:
    static std::optional<URL> fromString(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    std::string_view scheme() const { return std::string_view(text_).substr(0, text_.find(':')); }
    friend bool operator==(const URL&, const URL&) = default;

private:
    explicit URL(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

} // namespace wendlo
