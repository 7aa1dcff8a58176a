#include "app/simulation/SimulateCommand.h"
#include "support/QtTestApplication.h"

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
    EXPECT_NE(result.output.find("> release option\ndismissed\n"), std::string::npos);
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

namespace wendlo {
namespace {

TEST(SimulateCommandSettingsTest, OpensTheSettingsOnAPaneAndOperatesControlsByLabel) {
    testing::qtTestApplication(); // the test program's one application, which the simulation then uses
    const std::string screenshot = ::testing::TempDir() + "settings-general.png";
    std::ostringstream output, errors;
    const int status = runSimulateCommand({"--scenario", WENDLO_SCENARIOS_DIR "/default.json", "--actions",
                                           "settings general; toggle \"Show menu bar icon\"; pick \"Card "
                                           "size\" Large; toggle \"Launch Wendlo at "
                                           "login\"; settings-screenshot " +
                                               screenshot + "; settings about; settings close"},
                                          output, errors);
    ASSERT_EQ(status, 0) << errors.str();
    const std::string printed = output.str();
    for (const char* line :
         {"> settings general\nwindow: Wendlo Settings — General\n",
          "settings: \"Show menu bar icon\": on → off\nstored: \"menuBarIconVisible\":false\n",
          "settings: \"Card size\": Medium → Large\nstored: \"cardSize\":\"large\"\n",
          "[preferences] info: launch-at-login registered\n",
          "> settings about\nwindow: Wendlo Settings — About\n",
          "window closed: Wendlo Settings — About\n"}) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    }
    std::ifstream png(screenshot, std::ios::binary);
    char signature[4] = {};
    png.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(SimulateCommandSettingsTest, NamesWhatCannotBeOperated) {
    testing::qtTestApplication();
    struct Row {
        const char* actions;
        const char* error;
    };
    const Row rows[] = {
        {"toggle \"Show menu bar icon\"", "--actions:1: the settings window is not open\n"},
        {"settings shortcuts; toggle \"Show menu bar icon\"",
         "--actions:2: the Shortcuts pane has no switch \"Show menu bar icon\"\n"},
        {"settings general; pick Layout Column",
         "--actions:2: \"Layout\" has no option \"Column\" (Row, Grid)\n"},
        {"settings privacy",
         "--actions:1: unknown settings pane \"privacy\" (expected general, shortcuts, about or "
         "close)\n"},
    };
    for (const Row& row : rows) {
        std::ostringstream output, errors;
        EXPECT_EQ(
            runSimulateCommand({"--scenario", WENDLO_SCENARIOS_DIR "/default.json", "--actions", row.actions},
                               output, errors),
            1);
        EXPECT_EQ(errors.str(), row.error);
    }
}

} // namespace
} // namespace wendlo

namespace wendlo {
namespace {

TEST(SimulateCommandSettingsTest, AScenarioSetsTheLoginItemStateAndItsFailures) {
    testing::qtTestApplication();
    const std::string scenarioPath = ::testing::TempDir() + "login-item-scenario.json";
    std::ofstream(scenarioPath) << R"({"applications": [{"name": "Wendlo", "processIdentifier": 300,
        "isWendlo": true, "activationPolicy": "accessory"}],
        "loginItem": {"status": "notRegistered", "requiresApproval": true,
                      "unregisterFailure": "Operation not permitted"}})";
    std::ostringstream output, errors;
    ASSERT_EQ(runSimulateCommand({"--scenario", scenarioPath, "--actions",
                                  "settings general; toggle \"Launch Wendlo at login\""},
                                 output, errors),
              0)
        << errors.str();
    EXPECT_NE(output.str().find("[preferences] error: failed to set launch-at-login to true: Operation not "
                                "permitted: the login item needs the user's approval in System Settings\n"
                                "settings: \"Launch Wendlo at login\": off → off\n"),
              std::string::npos)
        << output.str();

    std::ofstream(scenarioPath) << R"({"loginItem": {"status": "sometimes"}})";
    std::ostringstream ignored, problem;
    EXPECT_EQ(runSimulateCommand({"--scenario", scenarioPath}, ignored, problem), 1);
    EXPECT_EQ(problem.str(),
              scenarioPath +
                  ": loginItem.status: expected notRegistered, enabled, requiresApproval or notFound\n");
}

} // namespace
} // namespace wendlo
