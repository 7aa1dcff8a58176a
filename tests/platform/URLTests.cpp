/*
 * Runs a table of strings through URL::fromString and checks whether a URL comes back and, where
 * one does, that its text is the input unchanged. The refused rows cover raw spaces, cut-off or
 * non-hexadecimal percent escapes, missing, empty or digit-first schemes, empty text and raw
 * non-ASCII bytes.
 */
#include "platform/URL.h"

#include <gtest/gtest.h>
#include <optional>

namespace wendlo {
namespace {

struct URLCase {
    const char* text;
    bool valid;
};

TEST(URLTest, AcceptsWhatTheSystemAcceptsAndNothingElse) {
    const URLCase cases[] = {
        {"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility", true},
        {"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture", true},
        {"mailto:bugs@example.com?subject=Bug%20report&body=Hello", true},
        {"https://example.com/a/b#c", true},
        {"x-apple.systempreferences:com.apple.preference.security?Privacy Accessibility", false},
        {"mailto:a?subject=%2", false},
        {"mailto:a?subject=%zz", false},
        {"no scheme here", false},
        {":empty-scheme", false},
        {"1http://digits-first", false},
        {"", false},
        {"https://example.com/\xC3\xA9", false},
    };
    for (const URLCase& row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<URL> url = URL::fromString(row.text);
        EXPECT_EQ(url.has_value(), row.valid);
        // EXPECT_EQ does not end the test, so a row wrongly refused still gets here with an empty
        // optional.
        if (url) {
            EXPECT_EQ(url->absoluteString(), row.text);
        }
    }
    EXPECT_EQ(URL::fromString("x-apple.systempreferences:pane")->scheme(), "x-apple.systempreferences");
}

} // namespace
} // namespace wendlo
