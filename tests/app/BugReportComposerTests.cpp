/*
 * Checks the bug report text, the mail link that carries it, and the system facts it is built
 * from. The composer tests build a composer from simulated collaborators, so the expected text is
 * fixed down to the character. The same report leaves by two ways: the pasteboard gets it as it
 * is, and the link gets it percent-encoded behind a template. The last test instead reads real
 * files, laid out under a temporary folder that stands for the file system root.
 */
#include "app/diagnostics/BugReportComposer.h"
#include "platform/posix/PosixSystemInformation.h"
#include "platform/simulated/SimulatedPasteboard.h"
#include "platform/simulated/SimulatedSystemInformation.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace wendlo {
namespace {

// Gives one capability of each status, so a report that mixed up the two permission lines would
// not match. `at` throws for a capability that has no entry, so a new one has to be added to the
// map before the composer may ask for it.
class FixedPermissions final : public PermissionStatusProviding {
public:
    std::map<PermissionCapability, PermissionGrantStatus> statuses{
        {PermissionCapability::accessibility, PermissionGrantStatus::granted},
        {PermissionCapability::screenRecording, PermissionGrantStatus::notGranted}};
    PermissionGrantStatus status(PermissionCapability capability) const override {
        return statuses.at(capability);
    }
    void requestAccess(PermissionCapability) override {}
    void openSystemSettings(PermissionCapability) override {}
};

// Undoes percent-encoding byte by byte, so a character of several bytes comes back whole: "%C3%AB"
// gives the two bytes of "ë".
std::string percentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Both hex digits must lie inside the text. In "a%4" the percent sign is at index 1 and 1
        // + 2 is not below the size 3, so it is copied as it stands. Two characters that are not
        // hex digits would make `stoi` throw.
        if (text[index] == '%' && index + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(index + 1, 2), nullptr, 16));
            index += 2;
        } else {
            decoded += text[index];
        }
    }
    return decoded;
}

// Leaves a key out altogether when its value is not given, which is what lets a test tell a
// missing key from an empty string.
std::map<std::string, CFValue, std::less<>> bundleInformation(std::optional<std::string> version,
                                                              std::optional<std::string> build) {
    std::map<std::string, CFValue, std::less<>> information;
    if (version) {
        information["CFBundleShortVersionString"] = CFValue::string(*version);
    }
    if (build) {
        information["CFBundleVersion"] = CFValue::string(*build);
    }
    return information;
}

// The collaborators are shared with every composer made here, so a test can inspect the pasteboard
// afterwards. `composer()` takes the members as they are at the time of the call: replacing
// `system` or `permissions` has an effect only when it is done before that call.
struct ComposerFixture {
    std::shared_ptr<FixedPermissions> permissions = std::make_shared<FixedPermissions>();
    std::shared_ptr<SimulatedPasteboard> pasteboard = std::make_shared<SimulatedPasteboard>();
    std::shared_ptr<SimulatedSystemInformation> system = std::make_shared<SimulatedSystemInformation>(
        "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)", "Standard PC (Q35 + ICH9, 2009)");
    std::shared_ptr<StaticBundle> bundle = std::make_shared<StaticBundle>(bundleInformation("1.4", "27"));
    BugReportComposer composer(std::string address = "bugs@wendlo.quillon.tech") const {
        return BugReportComposer(permissions, pasteboard, system, bundle, std::move(address));
    }
};

// Follows from the fixture's values: version "1.4" and build "27" become "1.4 (27)", and the two
// permission lines come from `FixedPermissions`. The text ends without a new line, and the
// comparison is exact.
constexpr std::string_view expectedReport =
    "Environment (no personal information):\n"
    "App:      Wendlo 1.4 (27)\n"
    "macOS:    Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)\n"
    "Hardware: Standard PC (Q35 + ICH9, 2009)\n"
    "Accessibility: granted\n"
    "Screen Recording: not granted";

TEST(BugReportComposerTests, CopyDiagnosticsReplacesThePasteboardWithTheSixLineReport) {
    ComposerFixture fixture;
    // Earlier content makes the equality below prove replacement, not just writing to an empty
    // pasteboard.
    fixture.pasteboard->setString("something the user copied");
    auto recording = std::make_shared<RecordingLogSink>();
    ScopedLogSink scoped(recording);

    fixture.composer().copyDiagnosticsToPasteboard();

    EXPECT_EQ(fixture.pasteboard->string(), std::string(expectedReport));
    EXPECT_TRUE(
        recording->contains(LogCategory::diagnostics, LogLevel::info, "diagnostics copied to clipboard"));
}

TEST(BugReportComposerTests, VersionStringTakesAnEmDashForEachMissingKey) {
    struct Row {
        std::optional<std::string> version, build;
        std::string expected;
    };
    const Row rows[] = {
        {"1.4", "27", "1.4 (27)"},
        {std::nullopt, "27", "\u2014 (27)"},
        {"1.4", std::nullopt, "1.4 (\u2014)"},
        {std::nullopt, std::nullopt, "\u2014 (\u2014)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BugReportComposer::applicationVersionString(
                      StaticBundle(bundleInformation(row.version, row.build))),
                  row.expected);
    }
    // A value of another type counts as missing: the integer 2 is not turned into "2". The build
    // key is absent too, so both places take the dash.
    StaticBundle numericVersion({{"CFBundleShortVersionString", CFValue::integer(2)}});
    EXPECT_EQ(BugReportComposer::applicationVersionString(numericVersion), "\u2014 (\u2014)");
}

TEST(BugReportComposerTests, HardwareModelFallsBackToAQuestionMarkAndRepairsBadText) {
    EXPECT_EQ(BugReportComposer::hardwareModelIdentifier(SimulatedSystemInformation("x", std::nullopt)), "?");
    EXPECT_EQ(BugReportComposer::hardwareModelIdentifier(SimulatedSystemInformation("x", "")), "?");
    // The explicit length 7 keeps the zero byte and the text behind it (2 + 1 + 4 bytes). Without
    // it the string would end at "PC" by itself and the cut would go untested.
    EXPECT_EQ(BugReportComposer::hardwareModelIdentifier(
                  SimulatedSystemInformation("x", std::string("PC\0junk", 7))),
              "PC");
    // The byte 0xFF cannot occur in UTF-8, so it is replaced by U+FFFD while the valid text before
    // it stays.
    EXPECT_EQ(BugReportComposer::hardwareModelIdentifier(SimulatedSystemInformation("x", "Box \xff")),
              "Box \uFFFD");
}

// Compares the decoded link with the report instead of with a fixed encoded string, so each row
// only has to name an awkward operating system text.
TEST(BugReportComposerTests, MailLinkDecodesToTheTemplateFollowedByTheReport) {
    struct Row {
        const char* name;
        std::string operatingSystem;
    };
    // Characters that would end a query value, start a fragment or read as a space if left bare.
    const Row rows[] = {
        {"plain", "Debian GNU/Linux 12"},
        {"separators", "A&B=C#D+E?F%G"},
        {"non-ASCII and new lines", "Dëbian \u2603\nsecond line"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ComposerFixture fixture;
        // Must come before `composer()`, which hands over the pointer held at that moment.
        fixture.system = std::make_shared<SimulatedSystemInformation>(row.operatingSystem, "Model");
        const BugReportComposer composer = fixture.composer();
        const auto link = composer.bugReportMailURL();
        ASSERT_TRUE(link.has_value());

        const std::string prefix = "mailto:bugs@wendlo.quillon.tech?subject=Wendlo%20bug%20report&body=";
        ASSERT_EQ(link->substr(0, prefix.size()), prefix);
        const std::string body = link->substr(prefix.size());
        // Only unreserved characters and the percent sign may be left in the body. Decoding alone
        // would not show this, because a bare "&" or "#" also decodes to itself and would pass the
        // comparison below.
        EXPECT_EQ(
            body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
            std::string::npos);
        // The line between template and report is 40 times U+2500. Each one is three bytes in
        // UTF-8 and so nine characters in the encoded link, 360 in all.
        std::string rule;
        for (int index = 0; index < 40; ++index) {
            rule += "\u2500";
        }
        EXPECT_EQ(percentDecoded(body), "Describe what happened, and what you expected instead:\n\n\n"
                                        "Steps to reproduce:\n1.\n\n" +
                                            rule + "\n" + composer.environmentReport());
    }
}

// The rows are an empty address, one without "@", and three with a character that would start the
// query, start the fragment or break the link. The third could otherwise add a header field of its
// own to the mail.
TEST(BugReportComposerTests, AnAddressThatCannotStandInALinkGivesNoLinkAndTheErrorLine) {
    for (const std::string address : {"", "nobody", "a@b?cc=evil@example.com", "a@b#x", "a b@c"}) {
        SCOPED_TRACE(address);
        // A new sink for each row keeps the error line of an earlier row from satisfying the check
        // of a later one.
        auto recording = std::make_shared<RecordingLogSink>();
        ScopedLogSink scoped(recording);
        ComposerFixture fixture;
        EXPECT_FALSE(fixture.composer(address).bugReportMailURL().has_value());
        EXPECT_TRUE(recording->contains(LogCategory::diagnostics, LogLevel::error,
                                        "Failed to compose the bug report mailto URL."));
    }
}

TEST(PosixSystemInformationTests, ReadsTheDistributionKernelAndFirmwareModel) {
    // The process number keeps test runs at the same time apart. Clearing the folder first removes
    // what an aborted run with the same number may have left.
    const auto root = std::filesystem::temp_directory_path() / ("wendlo-sysinfo-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "etc");
    std::filesystem::create_directories(root / "sys/class/dmi/id");
    // The stream is a temporary, so it is closed and its text written out at the end of the
    // statement, before anything reads the file. The single quotes around the value are dropped,
    // while the double quotes inside it stay.
    std::ofstream(root / "etc/os-release") << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME='Debian 12 \"x\"'\n";
    std::ofstream(root / "sys/class/dmi/id/product_name") << "ThinkPad X1\n";

    const PosixSystemInformation information(root.string(), "6.1.0");
    EXPECT_EQ(information.operatingSystemVersionString(), "Debian 12 \"x\" (kernel 6.1.0)");
    EXPECT_EQ(information.hardwareModel(), "ThinkPad X1");

    // The same object is asked again after the files are gone, so its answers have to come from
    // the files at each call. Without them the model is nothing and the system name falls back to
    // "Linux", still with the kernel release given to the constructor.
    std::filesystem::remove_all(root / "sys");
    std::filesystem::remove(root / "etc/os-release");
    EXPECT_EQ(information.hardwareModel(), std::nullopt);
    EXPECT_EQ(information.operatingSystemVersionString(), "Linux (kernel 6.1.0)");
    std::filesystem::remove_all(root);

    // Inside double quotes a backslash before a quote is removed and the quote kept. A text that
    // lacks the key gives nothing.
    EXPECT_EQ(osReleaseValue("PRETTY_NAME=\"A \\\"B\\\"\"\n", "PRETTY_NAME"), "A \"B\"");
    EXPECT_EQ(osReleaseValue("NAME=Plain\n", "PRETTY_NAME"), std::nullopt);
}

} // namespace
} // namespace wendlo
