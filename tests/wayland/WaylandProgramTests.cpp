/*
 * Starts the built program with an environment that names a compositor socket nobody has made,
 * then checks how it ended and the exact text it left on standard error, which is sent to a file
 * in a temporary folder.
 */
#include "ChildProcesses.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace wendlo::testing {
namespace {

// `wendlo` in a Wayland session whose compositor it cannot use says so on standard error, in one
// message, and exits with status 2 before it starts anything.
TEST(WaylandProgram, aCompositorItCannotUseEndsTheProgramWithStatusTwoAndOneMessage) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wendlo-wayland-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ChildStart start;
    start.errorPath = (folder / "stderr").string();
    // An absolute WAYLAND_DISPLAY is used as the socket's path as it stands, and the empty DISPLAY
    // offers no X server instead.
    start.environment = {"WAYLAND_DISPLAY=" + (folder / "no-compositor").string(),
                         "XDG_RUNTIME_DIR=" + folder.string(), "DISPLAY="};
    const Child program = startChild({WENDLO_PROGRAM}, start);
    ASSERT_GT(program.process, 0);
    ASSERT_TRUE(endsWithin(program.process, std::chrono::seconds(10)));
    int status = 0;
    // A signal can interrupt waitpid before it has the status, so only EINTR repeats the call.
    while (::waitpid(program.process, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code exists only if the program ended by itself, not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream error(folder / "stderr");
    std::stringstream text;
    text << error.rdbuf();
    EXPECT_EQ(text.str(),
              "wendlo cannot reach the Wayland compositor at WAYLAND_DISPLAY=" +
                  (folder / "no-compositor").string() +
                  ". Start wendlo from your desktop session, or try the whole program on a simulated "
                  "desktop with: wendlo --playground\n");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace wendlo::testing
