/*
 * Runs the simulate command in-process over one scenario and action list, first with a screenshot
 * folder and then without. The first run is judged by the names of the files it leaves and the
 * sizes of two of them, the second by whether its transcript matches the first.
 */
#include "app/simulation/SimulateCommand.h"
#include "support/QtTestApplication.h"

#include <QImage>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace wendlo {
namespace {

// Sorted because directory_iterator gives no fixed order. Every entry is listed, not just PNGs, so
// a stray file fails the exact match too.
std::vector<std::string> pngNames(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SimulateScreenshotsTest, EachActionThatChangedTheOverlayLeavesARenderNamedAfterIt) {
    testing::qtTestApplication();
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path directory =
        std::filesystem::path(::testing::TempDir()) / ("wendlo-screenshots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(directory);
    std::ostringstream output, errors;
    // File numbers are the 1-based places of the actions: "press option" is 1, the two "tap tab"
    // are 2 and 3, "type" is 6. Actions that show nothing new still use up their number, hence the
    // gaps at 001, 004 and 007.
    const int status = runSimulateCommand(
        {"--scenario", WENDLO_SCENARIOS_DIR "/default.json", "--actions",
         "press option; tap tab; tap tab; release option; tap option+space; type \"../x\"; tap escape",
         "--screenshots", directory.string()},
        output, errors);
    ASSERT_EQ(status, 0) << errors.str();
    // Pressing the modifier, releasing it and Escape show nothing new; the typed text cannot climb
    // out of the folder.
    EXPECT_THAT(pngNames(directory), ::testing::ElementsAre("002-tap-tab.png", "003-tap-tab.png",
                                                            "005-tap-option-space.png", "006-type-x.png"));
    const QImage cards(QString::fromStdString((directory / "002-tap-tab.png").string()));
    // An image that failed to load has size 0x0, so this also proves the file is a readable
    // picture.
    EXPECT_EQ(cards.size(), QSize(1300, 197)); // six medium cards on one line
    const QImage launcher(QString::fromStdString((directory / "005-tap-option-space.png").string()));
    EXPECT_EQ(launcher.width(), 640);
    // The transcript is the same as without renders.
    std::ostringstream plainOutput, plainErrors;
    runSimulateCommand(
        {"--scenario", WENDLO_SCENARIOS_DIR "/default.json", "--actions",
         "press option; tap tab; tap tab; release option; tap option+space; type \"../x\"; tap escape"},
        plainOutput, plainErrors);
    EXPECT_EQ(output.str(), plainOutput.str());
    std::filesystem::remove_all(directory);
}

} // namespace
} // namespace wendlo
