/*
 * Checks how a JSON description of a desktop becomes a Scenario, and how a faulty one is refused.
 * The first test loads the default file and applies it to a simulated desktop, which the
 * assertions then question. The second reads fields directly from a parsed document. The rest is a
 * table of faulty documents, each run as its own test and compared with the full error text, so
 * the wording, the field path and the order of the parser's checks are all held in place.
 */
#include "app/simulation/Scenario.h"
#include "support/ExpectedText.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

// Other tests run on the same default file and rely on its names and process identifiers, so an
// edit to the file can break more than this test. The numbers here pick out applications by
// process identifier.
TEST(ScenarioTest, TheDefaultScenarioLoadsAsARealisticDesktop) {
    // The directory macro has to expand to a string literal, because it is joined to the file name
    // by literal concatenation.
    const Expected<Scenario> result = loadScenarioFile(WENDLO_SCENARIOS_DIR "/default.json");
    // An assertion and not an expectation, since the next line dereferences the result. The
    // streamed message tells which field was at fault.
    ASSERT_TRUE(result) << result.failure().message();
    const Scenario& scenario = *result;

    SimulatedDesktop desktop;
    // Parsing yields plain data; the desktop has no windows or applications from the file until
    // this call, so it must come before the queries below.
    applyScenario(scenario, desktop);
    // The process identifier the desktop takes as Wendlo's own. It comes from the scenario: when
    // no application is marked as Wendlo, the value is 1, as the error for a clash with it further
    // down shows.
    EXPECT_EQ(desktop.currentProcessIdentifier(), 300);
    EXPECT_EQ(desktop.frontmostProcessIdentifier(), 410);
    ASSERT_FALSE(desktop.windowsInOrder().empty());
    // The front of the order is the window in use, so the title here and the focus on the next
    // line must agree on the same window.
    EXPECT_EQ(desktop.windowsInOrder().front()->title, "Apple — Start Page");
    EXPECT_EQ(desktop.focusedWindowIdentifier(), desktop.windowsInOrder().front()->windowIdentifier);
    // An application that leaves accessibility requests unanswered, which keeps that case present
    // in each run on the default desktop.
    EXPECT_FALSE(desktop.application(460)->respondsToAccessibility);
    EXPECT_EQ(desktop.application(440)->activationPolicy, ActivationPolicy::accessory);
    // A lower bound, so that applications can be added to the file without touching this test.
    EXPECT_GE(scenario.installedApplications.size(), 10u);
}

// The three windows name no identifier, so they are numbered from 1 in document order. That is how
// a flag written on a window turns into a number in the capture sets: captureFails on the second
// gives 2, absentFromCapture on the third gives 3.
TEST(ScenarioTest, WindowsCarryTheirContentColourAndScreenCaptureFaults) {
    const Expected<Scenario> result = parseScenario(
        R"({"applications": [{"name": "A", "processIdentifier": 5}],
            "screenCapture": {"latency": 0.25, "inventoryFails": true},
            "windows": [{"application": "A", "bounds": [0, 0, 10, 10], "colour": "#1a2B3c"},
                        {"application": "A", "bounds": [0, 0, 10, 10], "captureFails": true},
                        {"application": "A", "bounds": [0, 0, 10, 10], "absentFromCapture": true}]})",
        "desk.json");
    ASSERT_TRUE(result) << result.failure().message();
    const Scenario& scenario = *result;
    // The digits are read as red, green and blue from the highest byte down, in either letter
    // case: "#1a2B3c" gives 0x1A2B3C.
    EXPECT_EQ(scenario.windows[0].contentColour, 0x1A2B3Cu);
    // A window without a colour holds no value, which keeps it distinct from black, 0x000000.
    EXPECT_FALSE(scenario.windows[1].contentColour);
    // Comparing doubles for equality is sound here, because 0.25 has an exact binary form. The
    // 0.004 below has none, but both sides round to the same double.
    EXPECT_EQ(scenario.screenCapture.latency, 0.25);
    EXPECT_TRUE(scenario.screenCapture.inventoryFails);
    EXPECT_EQ(scenario.screenCapture.failingCaptures, std::set<WindowIdentifier>{2});
    EXPECT_EQ(scenario.screenCapture.absentWindows, std::set<WindowIdentifier>{3});
    // An empty object is a valid scenario, so each section may be left out, and this is the
    // latency used when the capture section is.
    EXPECT_EQ(parseScenario("{}", "empty.json")->screenCapture.latency, 0.004);
}

// One row of the table of refused documents. The members are pointers to string literals, which
// live as long as the program, so rows can be copied freely into the generated tests.
struct MalformedCase {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* document;
    // The whole message, starting with the file name handed to the parser. A document with several
    // faults would report whichever the parser meets first, so a row should contain a single one.
    const char* error;
};

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

// The file name is passed in beside the text and nothing is read from disk, so "desk.json" need
// not exist. It is there to show up at the start of the message.
TEST_P(MalformedScenarioTest, NamesTheFileTheFieldAndWhatWasExpected) {
    const Expected<Scenario> result = parseScenario(GetParam().document, "desk.json");
    EXPECT_EQ(testing::failureText(result), GetParam().error);
}

// Identifiers are settled in document order, which explains several rows. In
// automatic_identifier_taken_later the first window has 7, the second is given 8, and the third,
// asking for 8, is the one refused, at windows[2]. In one_identifier_for_two_windows the first is
// given 1 and the second asks for it. The largest identifier accepted is 4294967294; a window
// after it that names none has no number left. The function at the end turns each row's name into
// the test's name.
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
                      "desk.json: screenCapture.latency: expected seconds from 0 to 60"},
        // Accepted once, each of these misbehaved only later, far from its cause.
        MalformedCase{"one_pid_for_two_applications",
                      R"({"applications": [{"name": "A", "processIdentifier": 5},
                                           {"name": "B", "processIdentifier": 5}]})",
                      "desk.json: applications[1].processIdentifier: expected a process identifier no other "
                      "application has"},
        MalformedCase{"one_identifier_for_two_windows",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10, 10]},
                                      {"application": "A", "bounds": [0, 0, 10, 10], "windowIdentifier": 1}]})",
                      "desk.json: windows[1].windowIdentifier: expected an identifier no other window has"},
        MalformedCase{"automatic_identifier_taken_later",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10, 10], "windowIdentifier": 7},
                                      {"application": "A", "bounds": [0, 0, 10, 10]},
                                      {"application": "A", "bounds": [0, 0, 10, 10], "windowIdentifier": 8}]})",
                      "desk.json: windows[2].windowIdentifier: expected an identifier no other window has"},
        MalformedCase{"largest_window_identifier",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10, 10],
                                       "windowIdentifier": 4294967295}]})",
                      "desk.json: windows[0].windowIdentifier: expected a whole number from 1 to 4294967294"},
        MalformedCase{
            "no_automatic_identifier_left",
            R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10, 10],
                                       "windowIdentifier": 4294967294},
                                      {"application": "A", "bounds": [0, 0, 10, 10]}]})",
            "desk.json: windows[1].windowIdentifier: is missing, and none is left after 4294967294"},
        MalformedCase{
            "application_with_wendlos_own_pid",
            R"({"applications": [{"name": "A", "processIdentifier": 1}]})",
            "desk.json: applications[0].processIdentifier: expected a process identifier other than "
            "Wendlo's own, 1 (or \"isWendlo\": true)"},
        MalformedCase{"application_sharing_the_marked_wendlos_pid",
                      R"({"applications": [{"name": "W", "processIdentifier": 9, "isWendlo": true},
                                           {"name": "A", "processIdentifier": 9}]})",
                      "desk.json: applications[1].processIdentifier: expected a process identifier no other "
                      "application has"},
        MalformedCase{"two_applications_marked_as_wendlo",
                      R"({"applications": [{"name": "W", "processIdentifier": 9, "isWendlo": true},
                                           {"name": "V", "processIdentifier": 8, "isWendlo": true}]})",
                      "desk.json: applications[1].isWendlo: expected only one application marked as Wendlo"},
        MalformedCase{"window_of_no_width",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 0, 10]}]})",
                      "desk.json: windows[0].bounds: expected a positive width and height"},
        MalformedCase{"accessibility_frame_of_negative_height",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10, 10],
                                       "accessibilityFrame": [0, 0, 10, -4]}]})",
                      "desk.json: windows[0].accessibilityFrame: expected a positive width and height"},
        MalformedCase{"screen_of_no_size", R"({"screens": [{"frame": [0, 0, 0, 0]}]})",
                      "desk.json: screens[0].frame: expected a positive width and height"},
        MalformedCase{"visible_frame_of_negative_width",
                      R"({"screens": [{"frame": [0, 0, 100, 100], "visibleFrame": [0, 0, -100, 100]}]})",
                      "desk.json: screens[0].visibleFrame: expected a positive width and height"},
        // JSON has no infinity: a number too large for a double is no JSON at all.
        MalformedCase{"infinite_frame", R"({"screens": [{"frame": [0, 0, 1e400, 100]}]})",
                      "desk.json: not a JSON document"},
        MalformedCase{"backing_scale_of_zero",
                      R"({"screens": [{"frame": [0, 0, 100, 100], "backingScale": 0}]})",
                      "desk.json: screens[0].backingScale: expected a positive number"},
        MalformedCase{"negative_backing_scale",
                      R"({"screens": [{"frame": [0, 0, 100, 100], "backingScale": -2}]})",
                      "desk.json: screens[0].backingScale: expected a positive number"},
        MalformedCase{"alpha_above_one",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10, 10], "alpha": 1.5}]})",
                      "desk.json: windows[0].alpha: expected a number from 0 to 1"},
        MalformedCase{"negative_alpha",
                      R"({"applications": [{"name": "A", "processIdentifier": 5}],
                          "windows": [{"application": "A", "bounds": [0, 0, 10, 10], "alpha": -0.1}]})",
                      "desk.json: windows[0].alpha: expected a number from 0 to 1"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wendlo
