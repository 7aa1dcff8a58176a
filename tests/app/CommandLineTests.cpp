#include "app/shell/CommandLine.h"
#include "support/ExpectedText.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

TEST(CommandLineTests, ReadsEachCommand) {
    using Command = CommandLine::Command;
    struct Row {
        std::vector<std::string> arguments;
        Command command;
        bool verbose;
        std::optional<std::string> scenario;
        std::string error;
    };
    const Row rows[] = {
        {{}, Command::run, false, std::nullopt, ""},
        {{"--verbose"}, Command::run, true, std::nullopt, ""},
        {{"--help"}, Command::help, false, std::nullopt, ""},
        {{"--version"}, Command::version, false, std::nullopt, ""},
        {{"--playground"}, Command::playground, false, std::nullopt, ""},
        {{"--playground", "desk.json", "--verbose"}, Command::playground, true, "desk.json", ""},
        {{"--playground", "--verbose"}, Command::playground, true, std::nullopt, ""},
        {{"--frobnicate"}, Command::run, false, std::nullopt, "unknown argument: --frobnicate"},
        {{"--print-sway-bindings"}, Command::printSwayBindings, false, std::nullopt, ""},
        {{"--gesture"},
         Command::gesture,
         false,
         std::nullopt,
         "--gesture needs a gesture name (switch-windows, switch-windows-backwards, application-windows, "
         "application-windows-backwards, launcher)"},
        {{"--gesture", "alt-tab"},
         Command::gesture,
         false,
         std::nullopt,
         "unknown gesture: alt-tab (switch-windows, switch-windows-backwards, application-windows, "
         "application-windows-backwards, launcher)"},
    };
    for (const Row& row : rows) {
        const Expected<CommandLine> line = parseCommandLine(row.arguments);
        ASSERT_EQ(testing::failureText(line), row.error);
        if (line) {
            EXPECT_EQ(line->command, row.command);
            EXPECT_EQ(line->verbose, row.verbose);
            EXPECT_EQ(line->scenario, row.scenario);
        }
    }
    for (const DesktopGesture gesture : allDesktopGestures()) {
        const Expected<CommandLine> line =
            parseCommandLine({"--gesture", std::string(desktopGestureName(gesture))});
        ASSERT_TRUE(line) << testing::failureText(line);
        EXPECT_EQ(line->command, Command::gesture);
        EXPECT_EQ(line->gesture, gesture);
    }
    const Expected<CommandLine> simulate =
        parseCommandLine({"simulate", "--actions", "tap tab", "--verbose"});
    EXPECT_EQ(simulate->command, Command::simulate);
    EXPECT_EQ(simulate->simulateArguments, (std::vector<std::string>{"--actions", "tap tab", "--verbose"}));
}

// The lines follow the hold modifier and the trigger key, leave Alt+` alone when the application's
// windows are not cycled, and quote a program path the shell would split.
TEST(CommandLineTests, SwayBindingsFollowThePreferences) {
    SwitcherPreferences preferences;
    EXPECT_EQ(swayGestureBindings("/usr/bin/wendlo", preferences),
              "# Wendlo: the compositor keeps these keys; it hands each gesture to the running program.\n"
              "bindsym Mod1+Tab exec /usr/bin/wendlo --gesture switch-windows\n"
              "bindsym Mod1+Shift+Tab exec /usr/bin/wendlo --gesture switch-windows-backwards\n"
              "bindsym Mod1+grave exec /usr/bin/wendlo --gesture application-windows\n"
              "bindsym Mod1+Shift+grave exec /usr/bin/wendlo --gesture application-windows-backwards\n"
              "bindsym Mod1+space exec /usr/bin/wendlo --gesture launcher\n");
    preferences.shortcutConfiguration.holdModifier = SwitcherHoldModifier::control;
    preferences.sameApplicationCyclingEnabled = false;
    EXPECT_EQ(swayGestureBindings("/opt/my apps/wendlo's", preferences),
              "# Wendlo: the compositor keeps these keys; it hands each gesture to the running program.\n"
              "bindsym Ctrl+Tab exec '/opt/my apps/wendlo'\\''s' --gesture switch-windows\n"
              "bindsym Ctrl+Shift+Tab exec '/opt/my apps/wendlo'\\''s' --gesture switch-windows-backwards\n"
              "bindsym Mod1+space exec '/opt/my apps/wendlo'\\''s' --gesture launcher\n");
    preferences.shortcutConfiguration.triggerKeyCode = 0; // the A key
    EXPECT_NE(swayGestureBindings("wendlo", preferences)
                  .find("# switch-windows: the key with the code 0 has no name here; bind it by hand\n"),
              std::string::npos);
}

} // namespace
} // namespace wendlo
