/*
 * Runs whole simulations from a command line, as a person would, and checks the exit status, the
 * printed lines and the error text. Most tests pass a script through the simulate helper, which
 * catches both streams in strings; a few drive a SimulationRunner directly to reach its windows or
 * hand it an action the script parser would refuse. The output is an echo of each action after ">
 * " followed by what it caused, so a search text that spans an echo and the next lines also proves
 * which action caused them. Qt allows one application object per process, which the settings tests
 * create up front.
 */
#include "app/simulation/SimulateCommand.h"
#include "app/simulation/SimulationRunner.h"
#include "support/ExpectedText.h"
#include "support/QtTestApplication.h"

#include <QImage>
#include <algorithm>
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

// Runs the command in this process with both streams caught in strings, so a test can tell a
// refused run, status 1 with text in errors, from a finished one, status 0.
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
    // The star marks the selected card. The first tap lands on the second card, because the first
    // is the window already in front.
    EXPECT_NE(result.output.find("cards: Safari — Apple — Start Page | *Safari — Release notes"),
              std::string::npos);
    // The echo and its results are searched as one text, so the dismissal has to come directly
    // under the release and not under the tap before it.
    EXPECT_NE(result.output.find("> release option\n[overlay] info: dismissed switcher\ndismissed\n"),
              std::string::npos);
    EXPECT_NE(result.output.find("frontmost: Safari — Release notes\n"), std::string::npos);
    EXPECT_NE(result.output.find("[lifecycle] info: launch complete\n"), std::string::npos);
}

// Revoking prints no notice of its own accord: the change is reported under the click that
// activates Wendlo. The new grant is likewise reported during the wait, so the script needs that
// wait for the change to be noticed before the run ends.
TEST(SimulateCommandTest, ARevocationNoticedAtActivationOpensTheWelcomeWindow) {
    const CommandResult result =
        simulate({"--scenario", defaultScenario, "--actions",
                  "revoke accessibility; click Wendlo; grant accessibility; wait 0.5"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(
        result.output.find("> click Wendlo\n[permission] info: permission status changed: accessibility -> "
                           "notGranted\n[lifecycle] error: accessibility revoked while running"),
        std::string::npos);
    EXPECT_NE(result.output.find("window: Welcome to Wendlo\n"), std::string::npos);
    EXPECT_NE(result.output.find(
                  "> wait 0.5\n[permission] info: permission status changed: accessibility -> granted"),
              std::string::npos);
}

TEST(SimulationRunnerTest, OurOpenWindowsCanBeDrawnForScreenshots) {
    Scenario scenario = *loadScenarioFile(defaultScenario);
    // Without the grant the launch opens the welcome window, which gives the test a window of
    // Wendlo's own to draw.
    scenario.accessibilityGranted = false;
    SimulationRunner runner(scenario);
    const std::vector<std::string> launched = runner.launch();
    EXPECT_NE(std::find(launched.begin(), launched.end(), "window: Welcome to Wendlo"), launched.end());
    const std::vector<ApplicationWindow> windows = runner.platform().services.applicationWindows->windows();
    ASSERT_EQ(windows.size(), 1u);
    const std::string path = ::testing::TempDir() + "simulated-welcome.png";
    ASSERT_TRUE(runner.platform().services.applicationWindows->writeSnapshot(windows[0].identifier, path));
    const QImage image(QString::fromStdString(path));
    // A file that could not be read would leave a null image of 0 by 0, so this check also proves
    // that a real picture was written.
    EXPECT_EQ(image.size(), QSize(560, 460));
    std::remove(path.c_str());
}

// Three runs of the same switcher script differ in one condition each: no screen recording grant,
// the grant, and the grant with thumbnails switched off. Six cards are shown, so the count goes
// from 0 of 6 to 5 of 6, and in the last run the count is not printed at all.
TEST(SimulateCommandTest, PrintsHowManyPreviewsArrivedForTheCards) {
    const CommandResult withoutGrant =
        simulate({"--scenario", defaultScenario, "--actions", "press option; tap tab; release option"});
    EXPECT_NE(
        withoutGrant.output.find("[thumbnailcapture] debug: Screen Recording permission absent; skipping "
                                 "thumbnail for window 1\n"),
        std::string::npos);
    // The count closes the output of the tap: the echo of the next action follows it directly.
    EXPECT_NE(withoutGrant.output.find("thumbnails: 0 of 6\n> release option"), std::string::npos);

    // The minimised window is not in the capture inventory, so its card keeps the icon.
    const CommandResult granted = simulate({"--scenario", defaultScenario, "--actions",
                                            "grant screen-recording; press option; tap tab; release option"});
    EXPECT_NE(
        granted.output.find("[thumbnailcapture] debug: Window 8 absent from shareable content (likely "
                            "minimized); no thumbnail\n[overlay] debug: no thumbnail for window 8; keeping "
                            "application-icon fallback\nthumbnails: 5 of 6\n"),
        std::string::npos)
        << granted.output;

    const CommandResult disabled = simulate({"--scenario", defaultScenario, "--actions",
                                             "grant screen-recording; set thumbnailsEnabled false; press "
                                             "option; tap tab; release option"});
    // The colon matters. The echoed "set thumbnailsEnabled false" contains "thumbnails" too, and a
    // search without the colon would find it.
    EXPECT_EQ(disabled.output.find("thumbnails:"), std::string::npos);
    EXPECT_EQ(disabled.output.find("[thumbnailcapture]"), std::string::npos);
}

TEST(SimulateCommandTest, TheDemonstrationScriptRunsToTheEnd) {
    const CommandResult result = simulate({"--script", WENDLO_SCENARIOS_DIR "/demo.txt"});
    ASSERT_EQ(result.status, 0) << result.errors;
    // The run has to get past the script's other actions to print this, so it shows that none of
    // them stopped it.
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

// An unknown name is found when the action runs, not when the script is parsed. Actions given on
// the command line count as lines, separated by semicolons, so the click is number 2 and
// "--actions" stands where a file name would.
TEST(SimulateCommandTest, AnActionOnAnUnknownApplicationStopsWithItsLine) {
    const CommandResult result = simulate({"--actions", "wait 1; click Ghost"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "--actions:2: no running application named \"Ghost\"\n");
}

// Faults of a run that the script's parser cannot see: each stops with one line, never an exception
// or an overflowing stack.
TEST(SimulateCommandTest, HostileValuesAndNamesEndInOneLineErrors) {
    // Brackets nested ten thousand deep would use up the stack of a reader that calls itself for
    // each level. The value has to come back whole in the error, so it is kept in a variable for
    // both sides.
    const std::string deepValue = std::string(10'000, '[') + std::string(10'000, ']');
    // The strings are std::string because one row contains a NUL. Its length is given as 11, since
    // a string built from the bare literal would end after "click Gh". In the object row the
    // script's own quotes are consumed first, so {"a":1} is reported as {a:1}.
    const struct {
        const char* name;
        std::string actions;
        std::string errors;
    } rows[] = {
        {"setNestedTenThousandDeep", "set cardSize " + deepValue,
         "--actions:1: \"" + deepValue + "\" is not a valid value for cardSize\n"},
        {"setAnObject", "set cardSize {\"a\":1}",
         "--actions:1: \"{a:1}\" is not a valid value for cardSize\n"},
        {"setInvalidUtf8", "set cardSize \"\xff\"", "--actions:1: the line is not valid UTF-8\n"},
        {"nulInAName", std::string("click Gh\0st", 11),
         "--actions:1: no running application named \"Gh\\x00st\"\n"},
        {"holdPastADay", "hold tab 1e9",
         "--actions:1: expected at most 86400 seconds (a day), not \"1e9\"\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandResult result = simulate({"--actions", row.actions});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, row.errors);
    }
}

TEST(SimulateCommandTest, TypeTakesOneQuotedArgument) {
    // The quoted space in the fourth action is accepted as part of one argument. The fifth has a
    // third quotation mark that opens a new quotation and never closes it, so the error names 5.
    const CommandResult result =
        simulate({"--actions", "press option; tap space; release option; type \"fl st\"; type \"a b\"\""});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "--actions:5: unterminated quotation\n");
    const CommandResult typed =
        simulate({"--actions", "press option; tap space; release option; type \"flight status\""});
    ASSERT_EQ(typed.status, 0) << typed.errors;
    // Option with space opens the launcher. The query in small letters finds "Flight status", so
    // letter case does not matter to the match.
    EXPECT_NE(typed.output.find("launcher: [Windows] \"flight status\" | *Flight status — Safari\n"),
              std::string::npos)
        << typed.output;
}

// Counts the flushes of the output, which a person watching a long run depends on.
class FlushCountingBuffer : public std::stringbuf {
public:
    int flushes = 0;

protected:
    // Flushing a stream ends in a call to its buffer's sync, so counting here sees each flush,
    // whether from std::flush, std::endl or flush().
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(SimulateCommandTest, EachActionsOutputIsFlushedAtOnce) {
    FlushCountingBuffer buffer;
    // A plain ostream is used because an ostringstream brings its own buffer. The counting buffer
    // is declared first and so outlives the stream that points to it.
    std::ostream output(&buffer);
    std::ostringstream errors;
    ASSERT_EQ(runSimulateCommand({"--actions", "press option; tap tab; release option"}, output, errors), 0);
    EXPECT_EQ(buffer.flushes, 5); // launch, three actions, quit
}

// Malformed bytes are refused whole, not read as some other character and typed.
TEST(SimulationRunnerTest, TextThatIsNotUtf8IsRefusedBeforeAnyKeyIsPressed) {
    const Expected<Scenario> scenario = loadScenarioFile(defaultScenario);
    ASSERT_TRUE(scenario) << scenario.failure().message();
    SimulationRunner runner(*scenario);
    runner.launch();
    // A stray continuation byte after a good letter, then sequences of two, three and four bytes,
    // each lacking its last one. The first shows that the valid "a" is not typed before the fault
    // is found.
    for (const char* text : {"a\x80", "\xc3", "\xe2\x82", "\xf0\x9f\x98"}) {
        SCOPED_TRACE(text);
        // The action is built by hand because a script line with such bytes is refused earlier, as
        // "the line is not valid UTF-8", and would not reach the keyboard.
        ScriptAction action{ScriptAction::Kind::type, "type"};
        action.typedText = text;
        const SimulationRunner::PerformedAction performed = runner.perform(action);
        // No lines means that nothing happened on the desktop. The same runner serves the next
        // text, so a refusal must also leave it usable.
        EXPECT_EQ(performed.lines, std::vector<std::string>{});
        EXPECT_EQ(testing::failureText(performed.outcome),
                  "the simulated keyboard cannot type text that is not valid UTF-8");
    }
}

// An unknown option, two sources of actions at once and an unreadable scenario all end with status
// 1. The last message has no line number, as there is no text to point into.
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
    // Labels and values with spaces are quoted, while a single word such as Large can stand bare.
    // The screenshot comes before the switch to the About pane, so it shows the General one.
    const int status = runSimulateCommand({"--scenario", WENDLO_SCENARIOS_DIR "/default.json", "--actions",
                                           "settings general; toggle \"Show menu bar icon\"; pick \"Card "
                                           "size\" Large; toggle \"Launch Wendlo at "
                                           "login\"; settings-screenshot " +
                                               screenshot + "; settings about; settings close"},
                                          output, errors);
    ASSERT_EQ(status, 0) << errors.str();
    const std::string printed = output.str();
    // Each text is searched from the start, so their order among themselves is not checked. Those
    // with several lines do prove that a changed control is followed at once by the value it
    // stored.
    for (const char* line :
         {"> settings general\nwindow: Wendlo Settings — General\n",
          "settings: \"Show menu bar icon\": on → off\nstored: \"menuBarIconVisible\":false\n",
          "settings: \"Card size\": Medium → Large\nstored: \"cardSize\":\"large\"\n",
          "[preferences] info: launch-at-login registered\n",
          "> settings about\nwindow: Wendlo Settings — About\n", "closed: Wendlo Settings — About\n"}) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    }
    std::ifstream png(screenshot, std::ios::binary);
    char signature[4] = {};
    png.read(signature, 4);
    // A PNG file has the letters PNG in its second to fourth bytes, hence the skip of one. If the
    // file is missing, the read leaves the zeros from the initialisation and the comparison fails.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

// From the settings the most recent card is the window the person came from, not the one to skip.
TEST(SimulateCommandSettingsTest, OptionTabFromTheSettingsGoesBackToTheWindowBeforeThem) {
    testing::qtTestApplication();
    std::ostringstream output, errors;
    const int status =
        runSimulateCommand({"--scenario", WENDLO_SCENARIOS_DIR "/default.json", "--actions",
                            "settings general; press option; tap tab; release option; press option; tap tab; "
                            "release option"},
                           output, errors);
    ASSERT_EQ(status, 0) << errors.str();
    const std::string printed = output.str();
    std::size_t at = 0;
    for (const char* line :
         {"frontmost: Wendlo — Settings\n", "cards: *Safari — Apple — Start Page | Safari — Release notes",
          "frontmost: Safari — Apple — Start Page\n",
          "cards: Safari — Apple — Start Page | *Safari — Release notes",
          "frontmost: Safari — Release notes\n"}) {
        // Each search starts where the last match began, so the texts must appear in this order.
        // The assertion below stops at a miss, because npos would be a useless start for the next
        // search.
        at = printed.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << printed;
    }
}

TEST(SimulateCommandSettingsTest, NamesWhatCannotBeOperated) {
    testing::qtTestApplication();
    struct Row {
        const char* actions;
        const char* error;
    };
    // Four different refusals: a control used with no settings open, a control the pane lacks, an
    // option the control lacks and an unknown pane. The number is that of the failing action, so
    // opening a pane first makes it 2.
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
        // New streams for each row, so that an earlier row's error cannot mix with the one being
        // compared.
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

// The scenario makes registration need approval, so switching the item on fails. The run still
// ends with status 0: the failure belongs to the simulated system, not to the script.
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
    // The switch ends as "off → off" because it shows the state the login item really has after
    // the attempt, not the one asked for.
    EXPECT_NE(output.str().find("[preferences] error: failed to set launch-at-login to true: Operation not "
                                "permitted: the login item needs the user's approval in System Settings\n"
                                "settings: \"Launch Wendlo at login\": off → off\n"),
              std::string::npos)
        << output.str();

    // Opening the file again empties it, so this document replaces the first one under the same
    // path.
    std::ofstream(scenarioPath) << R"({"loginItem": {"status": "sometimes"}})";
    std::ostringstream ignored, problem;
    EXPECT_EQ(runSimulateCommand({"--scenario", scenarioPath}, ignored, problem), 1);
    // No action is given, since the scenario is refused while loading. The message lists the
    // accepted states, so adding one means changing this text.
    EXPECT_EQ(problem.str(),
              scenarioPath +
                  ": loginItem.status: expected notRegistered, enabled, requiresApproval or notFound\n");
}

} // namespace
} // namespace wendlo
