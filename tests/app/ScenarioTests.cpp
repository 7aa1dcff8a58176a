#include "app/simulation/Scenario.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

TEST(ScenarioTest, TheDefaultScenarioLoadsAsARealisticDesktop) {
    const ScenarioLoadResult result = loadScenarioFile(WENDLO_SCENARIOS_DIR "/default.json");
    ASSERT_TRUE(result.scenario) << result.error;
    const Scenario& scenario = *result.scenario;

    SimulatedDesktop desktop;
    applyScenario(scenario, desktop);
    EXPECT_EQ(desktop.currentProcessIdentifier(), 300);
    EXPECT_EQ(desktop.frontmostProcessIdentifier(), 410);
    ASSERT_FALSE(desktop.windowsInOrder().empty());
    EXPECT_EQ(desktop.windowsInOrder().front()->title, "Apple — Start Page");
    EXPECT_EQ(desktop.focusedWindowIdentifier(), desktop.windowsInOrder().front()->windowIdentifier);
    EXPECT_FALSE(desktop.application(460)->respondsToAccessibility);
    EXPECT_EQ(desktop.application(440)->activationPolicy, ActivationPolicy::accessory);
    EXPECT_GE(scenario.installedApplications.size(), 10u);
}

TEST(ScenarioTest, WindowsCarryTheirContentColourAndScreenCaptureFaults) {
    const ScenarioLoadResult result = parseScenario(
        R"({"applications": [{"name": "A", "processIdentifier": 5}],
            "screenCapture": {"latency": 0.25, "inventoryFails": true},
            "windows": [{"application": "A", "bounds": [0, 0, 10, 10], "colour": "#1a2B3c"},
                        {"application": "A", "bounds": [0, 0, 10, 10], "captureFails": true},
                        {"application": "A", "bounds": [0, 0, 10, 10], "absentFromCapture": true}]})",
        "desk.json");
    ASSERT_TRUE(result.scenario) << result.error;
    const Scenario& scenario = *result.scenario;
    EXPECT_EQ(scenario.windows[0].contentColour, 0x1A2B3Cu);
    EXPECT_FALSE(scenario.windows[1].contentColour);
    EXPECT_EQ(scenario.screenCapture.latency, 0.25);
    EXPECT_TRUE(scenario.screenCapture.inventoryFails);
    EXPECT_EQ(scenario.screenCapture.failingCaptures, std::set<WindowIdentifier>{2});
    EXPECT_EQ(scenario.screenCapture.absentWindows, std::set<WindowIdentifier>{3});
    EXPECT_EQ(parseScenario("{}", "empty.json").scenario->screenCapture.latency, 0.004);
}

struct MalformedCase {
    const char* name;
    const char* document;
    const char* error;
};

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScenarioTest, NamesTheFileTheFieldAndWhatWasExpected) {
    const ScenarioLoadResult result = parseScenario(GetParam().document, "desk.json");
    EXPECT_FALSE(result.scenario);
    EXPECT_EQ(result.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MalformedScenarioTest,
    ::testing::Values(
        MalformedCase{"not_json", "{\"screens\": [", "desk.json: not a JSON document"},
        MalformedCase{"not_an_object", "[1, 2]", "desk.json: (document): expected an object"},
        MalformedCase{
            "bounds_too_short",
            R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10]}]})",
            "desk.json: windows[0].bounds: expected an array of four numbers [x, y, width, height]"},
        MalformedCase{"unknown_application",
                      R"({"windows": [{"application": "Ghost", "bounds": [0, 0, 10, 10]}]})",
                      "desk.json: windows[0].application: expected the name or process identifier of an "
                      "application of the scenario"},
        MalformedCase{"missing_pid", R"({"applications": [{"name": "A"}]})",
                      "desk.json: applications[0].processIdentifier: is missing"},
        MalformedCase{"bad_policy",
                      R"({"applications": [{"processIdentifier": 5, "activationPolicy": "dock"}]})",
                      "desk.json: applications[0].activationPolicy: expected \"regular\", \"accessory\" or "
                      "\"prohibited\""},
        MalformedCase{"mistyped_flag",
                      R"({"applications": [{"processIdentifier": 5, "answersAccessibility": "no"}]})",
                      "desk.json: applications[0].answersAccessibility: expected true or false"},
        MalformedCase{"bad_state",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": 5, "bounds": [0, 0, 10, 10], "state": "hidden"}]})",
                      "desk.json: windows[0].state: expected \"onScreen\" or \"minimised\""},
        MalformedCase{"relative_bundle", R"({"installedApplications": ["Safari.app"]})",
                      "desk.json: installedApplications[0].path: expected an absolute path"},
        MalformedCase{"no_screens", R"({"screens": []})", "desk.json: screens: expected at least one screen"},
        MalformedCase{"pointer", R"({"pointer": [1]})",
                      "desk.json: pointer: expected an array of two numbers [x, y]"},
        MalformedCase{"colour",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": 5, "bounds": [0, 0, 10, 10], "colour": "red"}]})",
                      "desk.json: windows[0].colour: expected a colour \"#RRGGBB\""},
        MalformedCase{"capture_latency", R"({"screenCapture": {"latency": -1}})",
                      "desk.json: screenCapture.latency: expected seconds from 0 to 60"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wendlo
