/*
 * Starts the program through an opener whose desktop lacks its pasteboard service and checks the
 * exit status and the message on standard error. The process-wide runtime folder and log sink are
 * swapped for the run and put back afterwards.
 */
#include "app/shell/WendloApp.h"
#include "app/simulation/SimulatedPlatform.h"
#include "support/QtTestApplication.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wendlo {
namespace {

// A desktop whose builder left a service out: the program says which and does not start, with no
// stand-in for the missing part.
TEST(WendloAppStartupTest, ADesktopWithoutOneOfItsServicesIsAStartupErrorNamingIt) {
    testing::qtTestApplication();
    // The process identifier in the name keeps test programs running at the same time out of each
    // other's folder.
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("wendlo-startup-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const char* previousRuntime = std::getenv("XDG_RUNTIME_DIR");
    // The text is copied before setenv, which may invalidate what getenv returned; afterwards the
    // old pointer serves only to tell a variable that was unset from one that was empty.
    const std::string keptRuntime = previousRuntime ? previousRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    auto platform = std::make_shared<SimulatedPlatform>(
        *parseScenario(R"({"applications": [], "windows": []})", "empty.json"));
    const DesktopPlatformOpener withoutPasteboard = [platform]() -> std::optional<DesktopPlatform> {
        DesktopPlatform desktop{platform->services, platform, {}, {}};
        desktop.services.pasteboard.reset();
        return desktop;
    };
    const auto quiet = std::make_shared<RecordingLogSink>();
    int status = 0;
    {
        ScopedLogSink scope(quiet);
        ::testing::internal::CaptureStderr();
        status = runWendloApp(CommandLine{}, withoutPasteboard);
    }
    const std::string standardError = ::testing::internal::GetCapturedStderr();

    // Restoring and deleting come before the expectations, so the environment is already back when
    // a failure is reported.
    if (previousRuntime) {
        ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(runtime);
    EXPECT_EQ(status, 1);
    EXPECT_NE(standardError.find("the desktop has no pasteboard service; Wendlo cannot start"),
              std::string::npos)
        << standardError;
}

} // namespace
} // namespace wendlo
