/*
 * Checks log formatting at two moments: static assertions settle at compile time which argument
 * types a format string accepts, and a parameterised suite compares rendered messages with literal
 * text at run time. The logger test then installs a recording sink for a scope, logs through two
 * categories and reads the records back once the scope has ended. A last test pins the category
 * strings and the subsystem name, so a rename shows up here.
 */
#include "platform/Logging.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

using logformat::formatMatches;

// A placeholder and an argument of the wrong type must not compile; these are checked here so that
// the rule itself is under test.
static_assert(formatMatches<const char*>("opened %{public}s"));
// Arguments are paired with placeholders by position: the string goes to %s and the signed 32-bit
// integer to %d.
static_assert(formatMatches<std::string, std::int32_t>("%s for process %d"));
static_assert(formatMatches<std::uint32_t>("type %{public}u"));
static_assert(formatMatches<long>("%{public}ld windows"));
// Width counts as well as signedness: hhu takes the 8-bit value, u the unsigned 32-bit one and d
// the signed 32-bit one.
static_assert(formatMatches<std::uint8_t, std::uint32_t, std::int32_t>(
    "kind %{public}hhu window %{public}u error %{public}d"));
// A bool has a placeholder of its own, %{bool}d, which may also carry a privacy mark, as the next
// assertion shows. A plain %d is refused for it further down.
static_assert(formatMatches<bool, std::string>("to %{bool}d: %{public}s"));
static_assert(formatMatches<bool>("%{bool,public}d"));
// A doubled percent sign is literal text and takes no argument, so the empty argument list fits.
static_assert(formatMatches<>("100%% done"));
// From here on the assertions are negated: these pairs must be rejected, first for the wrong kind
// of argument, then for the wrong signedness.
static_assert(!formatMatches<std::int32_t>("%{public}s"));
static_assert(!formatMatches<std::uint32_t>("%d"));
static_assert(!formatMatches<bool>("%d"));
static_assert(!formatMatches<std::int32_t>("%{bool}d"));
// A long needs %ld; on 64-bit macOS and Linux it is wider than the int that %d reads.
static_assert(!formatMatches<long>("%d"));
static_assert(!formatMatches<>("%s"));
// The counts must agree in both directions: the assertion above has a placeholder with no
// argument, this one an argument with no placeholder.
static_assert(!formatMatches<std::string, std::string>("only %s"));
// Although printf takes a double for %f, the pair is refused here, so a floating-point value
// cannot be logged this way.
static_assert(!formatMatches<double>("%f"));

// The rendering is done while the suite is being instantiated, so the test body merely compares
// two finished texts.
struct RenderCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::string rendered;
    const char* expected;
};

class LogRenderingTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(LogRenderingTest, RendersAsTheLoggingSystemShowsIt) {
    EXPECT_EQ(GetParam().rendered, GetParam().expected);
}

// Privacy marks leave no trace in the result: the strings for %s and %{public}s both appear in
// full. The unsigned case passes 0xFFFFFFFE, which has to read 4294967294; treated as signed it
// would come out as -2.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, LogRenderingTest,
    ::testing::Values(
        RenderCase{"public_string", renderLogMessage("interaction state reset (%{public}s)", "screen locked"),
                   "interaction state reset (screen locked)"},
        RenderCase{"private_string",
                   renderLogMessage("AXObserverAddNotification(%s) failed for process %d (AXError %d)",
                                    std::string("AXWindowCreated"), std::int32_t{412}, std::int32_t{-25204}),
                   "AXObserverAddNotification(AXWindowCreated) failed for process 412 (AXError -25204)"},
        RenderCase{
            "unsigned",
            renderLogMessage("event tap disabled (type %{public}u); re-enabled", std::uint32_t{0xFFFFFFFE}),
            "event tap disabled (type 4294967294); re-enabled"},
        RenderCase{"long", renderLogMessage("%{public}ld windows", long{-3}), "-3 windows"},
        RenderCase{"byte", renderLogMessage("kind %{public}hhu", std::uint8_t{2}), "kind 2"},
        RenderCase{"bool_true", renderLogMessage("set to %{bool}d", true), "set to true"},
        RenderCase{"bool_false", renderLogMessage("enabled %{bool,public}d", false), "enabled false"},
        RenderCase{"percent", renderLogMessage("100%% of %d", std::int32_t{4}), "100% of 4"},
        RenderCase{"unicode", renderLogMessage("applicationDidFinishLaunching — %{public}s", "Café"),
                   "applicationDidFinishLaunching — Café"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoggerTest, WritesCategoryLevelAndTextToTheCurrentSink) {
    // Shared with the scope below, so the records can still be read after the scope has let go of
    // the sink.
    auto sink = std::make_shared<RecordingLogSink>();
    {
        // Loggers write to the recording sink while this object lives. Its destruction at the
        // closing brace ends that.
        ScopedLogSink scope(sink);
        const Logger log(LogCategory::shortcutInterception);
        log.info("event tap created and enabled");
        log.error("event tap disabled (type %{public}u); re-enabled", std::uint32_t{4294967295u});
        // A second logger with another category reaches the same sink, and a string_view is
        // accepted for %s just as a std::string is.
        Logger(LogCategory::windowEnumeration).debug("%{public}s", std::string_view("listed"));
    }
    // Must not reach the recording sink. If it did, the count below would be four instead of
    // three.
    Logger(LogCategory::lifecycle).info("after the scope");

    // An assertion rather than an expectation, because the lines after it index into the records.
    ASSERT_EQ(sink->records().size(), 3u);
    EXPECT_EQ(sink->records()[0],
              (LogRecord{"shortcutinterception", LogLevel::info, "event tap created and enabled"}));
    EXPECT_TRUE(sink->contains("shortcutinterception", LogLevel::error,
                               "event tap disabled (type 4294967295); re-enabled"));
    EXPECT_EQ(sink->records()[2].category, "windowenumeration");
    EXPECT_EQ(sink->records()[2].level, LogLevel::debug);
}

TEST(LoggerTest, CategoriesAreTheSubsystemsTwelve) {
    const std::string_view categories[] = {LogCategory::lifecycle,
                                           LogCategory::windowEnumeration,
                                           LogCategory::recencyTracking,
                                           LogCategory::windowActivation,
                                           LogCategory::shortcutInterception,
                                           LogCategory::overlay,
                                           LogCategory::thumbnailCapture,
                                           LogCategory::launcher,
                                           LogCategory::permission,
                                           LogCategory::softwareUpdates,
                                           LogCategory::diagnostics,
                                           LogCategory::preferences};
    const std::string_view expected[] = {
        "lifecycle",   "windowenumeration", "recencytracking", "windowactivation", "shortcutinterception",
        "overlay",     "thumbnailcapture",  "launcher",        "permission",       "softwareupdates",
        "diagnostics", "preferences"};
    // The two lists are paired by position and both hold twelve entries. A new category has to be
    // added to both at the same place, since the loop runs to the length of the expected list.
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        EXPECT_EQ(categories[index], expected[index]);
    }
    EXPECT_EQ(loggingSubsystem, "tech.quillon.wendlo");
}

} // namespace
} // namespace wendlo
