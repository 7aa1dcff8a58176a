#include "app/simulation/SimulateCommand.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace wendlo {
namespace {

struct CommandResult {
    int status;
    std::string output;
    std::string errors;
};

CommandResult simulate(std::vector<std::string> arguments) {
    std::ostringstream output, errors;
    const int status = runSimulateCommand(arguments, output, errors);
    return {status, output.str(), errors.str()};
}

const std::string defaultScenario = WENDLO_SCENARIOS_DIR "/default.json";

TEST(SimulateCommandTest, PrintsEachActionWithWhatItCaused) {
    const CommandResult result =
        simulate({"--scenario", defaultScenario, "--actions", "press option; tap tab; release option"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("> tap tab\n"), std::string::npos);
    EXPECT_NE(result.output.find("cards: Safari — Apple — Start Page | *Safari — Release notes"),
              std::string::npos);
    EXPECT_NE(result.output.find("> release option\n[overlay] info: dismissed switcher\ndismissed\n"),
              std::string::npos);
    EXPECT_NE(result.output.find("frontmost: Safari — Release notes\n"), std::string::npos);
    EXPECT_NE(result.output.find("[lifecycle] info: launch complete\n"), std::string::npos);
}

TEST(SimulateCommandTest, TheDemonstrationScriptRunsToTheEnd) {
    const CommandResult result = simulate({"--script", WENDLO_SCENARIOS_DIR "/demo.txt"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find("> quit\n"), std::string::npos);
}

TEST(SimulateCommandTest, AMalformedScriptLineFailsWithFileAndLine) {
    const std::string path = ::testing::TempDir() + "/bad-script.txt";
    std::ofstream(path) << "# comment\npress option\ntap hyper\n";
    const CommandResult result = simulate({"--script", path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, path + ":3: unknown key \"hyper\"\n");
    EXPECT_EQ(result.output, ""); // nothing runs before the whole script is known to be sound
    std::remove(path.c_str());
}

TEST(SimulateCommandTest, AnActionOnAnUnknownApplicationStopsWithItsLine) {
    const CommandResult result = simulate({"--actions", "wait 1; click Ghost"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "--actions:2: no running application named \"Ghost\"\n");
}

TEST(SimulateCommandTest, BadArgumentsAndScenariosAreReported) {
    EXPECT_EQ(simulate({"--verbose"}).status, 1);
    EXPECT_EQ(simulate({"--script", "a", "--actions", "b"}).status, 1);
    const CommandResult missing = simulate({"--scenario", "/nonexistent/scenario.json"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "/nonexistent/scenario.json: cannot be read\n");
}

} // namespace
} // namespace wendlo
