/*
 * Runs the playground command in-process through runPlayground, captures what it writes to stderr
 * and checks the exit status and the log lines. The success case has to arrange its own end before
 * the call, because runPlayground does not return until the window is closed. The failure case
 * expects status 1 and the path of the scenario in the message.
 */
#include "app/playground/PlaygroundCommand.h"
#include "support/QtTestApplication.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

TEST(PlaygroundCommandTest, RunsUntilThePlaygroundWindowIsClosed) {
    // The timer below needs an application object, so this comes first. Its zero timeout fires
    // once the event loop inside runPlayground turns; a direct search here would find no window
    // yet.
    wendlo::testing::qtTestApplication();
    // Closed the way a person closes it, from the event loop, as soon as it is up.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == "Wendlo Playground") {
                widget->close();
            }
        }
    });
    ::testing::internal::CaptureStderr();
    const int status = runPlayground(std::string(WENDLO_SCENARIOS_DIR "/default.json"), false);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("wendlo.lifecycle [info] launch complete"), std::string::npos) << errors;
    EXPECT_NE(errors.find("wendlo.lifecycle [info] applicationWillTerminate — tearing down"),
              std::string::npos)
        << errors;
    // Debug lines only with --verbose.
    EXPECT_EQ(errors.find("[debug]"), std::string::npos) << errors;
}

TEST(PlaygroundCommandTest, ReportsAScenarioThatCannotBeLoaded) {
    wendlo::testing::qtTestApplication();
    ::testing::internal::CaptureStderr();
    const int status = runPlayground(std::string("/nonexistent/desk.json"), false);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("/nonexistent/desk.json"), std::string::npos) << errors;
}

} // namespace
} // namespace wendlo
