/*
 * Checks logging from format string to sink. At compile time it pins which placeholder goes with
 * which argument type, and at run time the exact text renderLogMessage makes of the two. A Logger
 * is then run against a RecordingLogSink that ScopedLogSink makes current, to see the category,
 * level and rendered text arrive together. The last tests compare localTimestamp with fixed
 * strings; they set the process-wide TZ variable block by block and rely on ScopedTimeZone to put
 * the old value back.
 */
#include "platform/Logging.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wendlo {
namespace {

using logformat::formatMatches;

// A placeholder and an argument of the wrong type must not compile; these are checked here so that
// the rule itself is under test.
static_assert(formatMatches<const char*>("opened %{public}s"));
static_assert(formatMatches<std::string, std::int32_t>("%s for process %d"));
static_assert(formatMatches<std::uint32_t>("type %{public}u"));
static_assert(formatMatches<long>("%{public}ld windows"));
static_assert(formatMatches<std::uint8_t, std::uint32_t, std::int32_t>(
    "kind %{public}hhu window %{public}u error %{public}d"));
static_assert(formatMatches<bool, std::string>("to %{bool}d: %{public}s"));
static_assert(formatMatches<bool>("%{bool,public}d"));
static_assert(formatMatches<>("100%% done"));
// The refusals mark the limits of a match. Signedness counts (%d refuses a uint32_t) and so does
// width (%d refuses a long). A bool needs the {bool} annotation, which in turn refuses an integer.
// A placeholder without an argument and an argument without a placeholder fail alike, and so does
// a double.
static_assert(!formatMatches<std::int32_t>("%{public}s"));
static_assert(!formatMatches<std::uint32_t>("%d"));
static_assert(!formatMatches<bool>("%d"));
static_assert(!formatMatches<std::int32_t>("%{bool}d"));
static_assert(!formatMatches<long>("%d"));
static_assert(!formatMatches<>("%s"));
static_assert(!formatMatches<std::string, std::string>("only %s"));
static_assert(!formatMatches<double>("%f"));

// The rendered text is computed while the case is built, so the test body only compares two
// finished strings.
struct RenderCase {
    const char* name;
    std::string rendered;
    const char* expected;
};

class LogRenderingTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(LogRenderingTest, RendersAsTheLoggingSystemShowsIt) {
    EXPECT_EQ(GetParam().rendered, GetParam().expected);
}

// A placeholder without "public" still shows its argument in full here, as "private_string"
// expects. The "unsigned" case would read -2 if the 32 bits were taken as signed. The lambda at
// the end puts each case's name into the test's name, so names must be unique and keep to letters,
// digits and underscores.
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
    auto sink = std::make_shared<RecordingLogSink>();
    {
        // The sink is current only up to the closing brace. The lifecycle message logged after it
        // must therefore not show up among the three records.
        ScopedLogSink scope(sink);
        const Logger log(LogCategory::shortcutInterception);
        log.info("event tap created and enabled");
        log.error("event tap disabled (type %{public}u); re-enabled", std::uint32_t{4294967295u});
        Logger(LogCategory::windowEnumeration).debug("%{public}s", std::string_view("listed"));
    }
    Logger(LogCategory::lifecycle).info("after the scope");

    // An ASSERT, because the lines below index up to record 2 and must not run on a shorter list.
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
    // Paired with the list above by position, and the loop counts by this one: a new category goes
    // into both, at the same place.
    const std::string_view expected[] = {
        "lifecycle",   "windowenumeration", "recencytracking", "windowactivation", "shortcutinterception",
        "overlay",     "thumbnailcapture",  "launcher",        "permission",       "softwareupdates",
        "diagnostics", "preferences"};
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        EXPECT_EQ(categories[index], expected[index]);
    }
    EXPECT_EQ(loggingSubsystem, "tech.quillon.wendlo");
}

} // namespace
} // namespace wendlo

namespace wendlo {
namespace {

// The zone for one test, and the one before it back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        const char* current = std::getenv("TZ");
        // Copied before setenv runs, since changing the environment may invalidate the pointer
        // getenv returned.
        saved_ = current ? std::optional<std::string>(current) : std::nullopt;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        // A variable that was not set is removed again rather than set to an empty string. The
        // tzset after it makes the C library read the restored zone.
        saved_ ? ::setenv("TZ", saved_->c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<std::string> saved_;
};

// Standard error's lines begin with the local time as a person reads it: ISO 8601 with the offset.
TEST(LocalTimestamp, IsTheLocalWallClockInIso8601WithTheZonesOffset) {
    {
        ScopedTimeZone zone("UTC0");
        // A default Date is the reference date, midnight UTC at the start of 2001.
        EXPECT_EQ(localTimestamp(Date()), "2001-01-01T00:00:00.000+00:00");
        // 820108800 seconds are 9492 whole days, which lead to 28 December 2026; the remaining .25
        // becomes 250 milliseconds.
        EXPECT_EQ(localTimestamp(Date::fromSecondsSinceReferenceDate(820108800.25)),
                  "2026-12-28T00:00:00.250+00:00");
        // 59.9996 rounds to 60.000 at millisecond precision, and the carry has to reach the
        // minute.
        EXPECT_EQ(localTimestamp(Date::fromSecondsSinceReferenceDate(59.9996)),
                  "2001-01-01T00:01:00.000+00:00")
            << "rounded up into the next second, not to .1000";
    }
    {
        // A POSIX zone string gives what is added to local time to reach UTC, so its sign is the
        // reverse of the ISO offset: -5:30 prints as +05:30.
        ScopedTimeZone zone("XST-5:30");
        EXPECT_EQ(localTimestamp(Date()), "2001-01-01T05:30:00.000+05:30");
    }
    {
        // Eight hours behind UTC, 1.5 seconds into 2001 is still the afternoon of the last day of
        // 2000, so day, month and year all change.
        ScopedTimeZone zone("YST8");
        EXPECT_EQ(localTimestamp(Date::fromSecondsSinceReferenceDate(1.5)), "2000-12-31T16:00:01.500-08:00");
    }
}

} // namespace
} // namespace wendlo
