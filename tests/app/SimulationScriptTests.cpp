/*
 * Checks how script text, from a file or given inline, becomes a list of ScriptAction or a single
 * error line. Both parsers are handed testKeys as their key lookup, so the expected codes come
 * from its small table. failureText gives an empty string on success, which lets one comparison
 * cover both outcomes. Bad lines are table rows that share one parameterised test body, while
 * input with a NUL byte or unusual line endings has tests of its own.
 */
#include "app/simulation/SimulationScript.h"
#include "support/ExpectedText.h"

#include <gtest/gtest.h>
#include <map>

namespace wendlo {
namespace {

using testing::failureText;

// Names outside the table give nullopt, which is what makes "hyper" and "ta" unknown keys in the
// tests below. Absence cannot be signalled by 0, since 0 is the code of "a".
std::optional<std::uint16_t> testKeys(std::string_view name) {
    static const std::map<std::string_view, std::uint16_t> keys = {
        {"option", 58}, {"tab", 48}, {"shift", 56}, {"a", 0}};
    auto found = keys.find(name);
    return found == keys.end() ? std::nullopt : std::optional(found->second);
}

TEST(SimulationScriptTest, ParsesEveryKindOfLine) {
    const char* script = R"(# a comment, then a blank line

tap option+shift+tab
press code:58
hold tab 1.5
type "Flight status"
click Safari "Release notes"
click Terminal
minimise Safari "Apple — Start Page"
wait 0.25
lock-screen
grant screen-recording
set cardSize large
)";
    const Expected<std::vector<ScriptAction>> result = parseSimulationScript(script, "demo.txt", testKeys);
    // Must stop the test on failure, because the checks below dereference the result.
    ASSERT_EQ(failureText(result), "");
    // Thirteen lines less the comment and the blank one, neither of which yields an action.
    ASSERT_EQ(result->size(), 11u);
    // Codes keep the order in which the keys are written: option 58, shift 56, tab 48.
    EXPECT_EQ((*result)[0].keys, (std::vector<std::uint16_t>{58, 56, 48}));
    EXPECT_EQ((*result)[0].lineNumber, 3u);
    // "code:58" is not a name testKeys knows, so the parser has to read the number itself.
    EXPECT_EQ((*result)[1].keys, std::vector<std::uint16_t>{58});
    EXPECT_EQ((*result)[2].seconds, 1.5);
    EXPECT_EQ((*result)[3].typedText, "Flight status");
    EXPECT_EQ((*result)[4].title, "Release notes");
    // A click without a window title leaves the field unset, which is distinct from an empty
    // title.
    EXPECT_EQ((*result)[5].title, std::nullopt);
    EXPECT_EQ((*result)[6].title, "Apple — Start Page");
    EXPECT_EQ((*result)[8].kind, ScriptAction::Kind::lockScreen);
    EXPECT_EQ((*result)[9].capability, "screen-recording");
    EXPECT_EQ((*result)[10].value, "large");
}

TEST(SimulationScriptTest, InlineActionsAreSeparatedBySemicolons) {
    // The uneven blanks around the second semicolon are deliberate: they must not become part of
    // an action.
    const Expected<std::vector<ScriptAction>> result =
        parseInlineActions("press option; tap tab ;release option", testKeys);
    ASSERT_EQ(failureText(result), "");
    ASSERT_EQ(result->size(), 3u);
    EXPECT_EQ((*result)[2].kind, ScriptAction::Kind::release);
}

// Both fields are C strings, so a row cannot carry a NUL byte; that case is tested separately with
// an explicit length.
struct BadLine {
    const char* line;
    const char* error;
};

class BadScriptLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScriptLineTest, FailsWithFileLineAndReason) {
    // The leading comment line puts the bad line second, so each expected message starts with
    // "s.txt:2:" and shows that skipped lines are still counted.
    const std::string script = std::string("# first\n") + GetParam().line + "\n";
    const Expected<std::vector<ScriptAction>> result = parseSimulationScript(script, "s.txt", testKeys);
    EXPECT_EQ(failureText(result), GetParam().error);
}

// Expected messages are compared whole, so a change of wording in the parser must be repeated
// here. 70000 is refused because key codes are 16-bit and end at 65535.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptLineTest,
    ::testing::Values(
        BadLine{"jump", "s.txt:2: unknown action \"jump\""},
        BadLine{"tap option+hyper", "s.txt:2: unknown key \"hyper\""},
        BadLine{"press code:70000",
                "s.txt:2: bad key code \"code:70000\" (expected code:N with N from 0 to 65535)"},
        BadLine{"wait soon", "s.txt:2: expected a number of seconds, not \"soon\""},
        BadLine{"wait -1", "s.txt:2: expected a number of seconds, not \"-1\""},
        BadLine{"hold tab", "s.txt:2: expected KEY SECONDS"},
        BadLine{"close Safari", "s.txt:2: expected APP TITLE"},
        BadLine{"click \"Safari", "s.txt:2: unterminated quotation"},
        BadLine{"grant camera",
                "s.txt:2: unknown capability \"camera\" (expected accessibility or screen-recording)"},
        BadLine{"type", "s.txt:2: expected the text to type"},
        BadLine{"sleep now", "s.txt:2: expected no arguments"}));

// Each row once crashed, hung, or misread its input; now each is a one-line error.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadScriptLineTest,
    ::testing::Values(
        BadLine{"set cardSize \"\xff\"", "s.txt:2: the line is not valid UTF-8"},
        BadLine{"type a\x80"
                "b",
                "s.txt:2: the line is not valid UTF-8"},                      // a stray continuation byte
        BadLine{"type \xc3", "s.txt:2: the line is not valid UTF-8"},         // a lead byte without its end
        BadLine{"type \xed\xa0\x80", "s.txt:2: the line is not valid UTF-8"}, // an encoded surrogate
        BadLine{"hold tab 1e9", "s.txt:2: expected at most 86400 seconds (a day), not \"1e9\""},
        BadLine{"hold option 1e300", "s.txt:2: expected at most 86400 seconds (a day), not \"1e300\""},
        BadLine{"wait 86400.5", "s.txt:2: expected at most 86400 seconds (a day), not \"86400.5\""},
        BadLine{"press \x1b[A", "s.txt:2: unknown key \"\\x1b[A\""},
        BadLine{"jump\x7f", "s.txt:2: unknown action \"jump\\x7f\""},
        BadLine{"type Flight status",
                "s.txt:2: expected the text to type as one argument, in double quotes when it has spaces"},
        BadLine{"type \"\"", "s.txt:2: expected the text to type"}));

TEST(SimulationScriptTest, ANulByteIsShownEscapedInTheError) {
    // The length 22 counts the NUL: 13 bytes for the first line, 9 for the second. Without it the
    // string would end at the NUL and the key would be just "ta".
    const Expected<std::vector<ScriptAction>> result =
        parseSimulationScript(std::string("press option\ntap ta\0b\n", 22), "s.txt", testKeys);
    EXPECT_EQ(failureText(result), "s.txt:2: unknown key \"ta\\x00b\"");
}

TEST(SimulationScriptTest, AByteOrderMarkAndEveryLineEndingAreAccepted) {
    // Each row holds the same four lines, the third of them blank.
    const struct {
        const char* name;
        std::string script;
    } rows[] = {
        {"lineFeeds", "press option\ntap tab\n\nrelease option\n"},
        {"carriageReturnsAndLineFeeds", "press option\r\ntap tab\r\n\r\nrelease option\r\n"},
        {"carriageReturnsOnly", "press option\rtap tab\r\rrelease option\r"},
        {"byteOrderMark", "\xEF\xBB\xBFpress option\ntap tab\n\nrelease option"},
        {"byteOrderMarkAndCarriageReturns", "\xEF\xBB\xBFpress option\rtap tab\r\rrelease option"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Expected<std::vector<ScriptAction>> result =
            parseSimulationScript(row.script, "s.txt", testKeys);
        // A failure here ends the whole test, so later rows are not tried.
        ASSERT_EQ(failureText(result), "");
        ASSERT_EQ(result->size(), 3u);
        // Also shows that neither the byte order mark nor a carriage return sticks to the action's
        // text.
        EXPECT_EQ((*result)[0].text, "press option");
        EXPECT_EQ((*result)[2].kind, ScriptAction::Kind::release);
        EXPECT_EQ((*result)[2].lineNumber, 4u);
    }
    EXPECT_EQ(failureText(parseSimulationScript("press option\rtap tab\rjump\r", "s.txt", testKeys)),
              "s.txt:3: unknown action \"jump\"");
}

} // namespace
} // namespace wendlo
