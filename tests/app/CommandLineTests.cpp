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
    const Expected<CommandLine> simulate =
        parseCommandLine({"simulate", "--actions", "tap tab", "--verbose"});
    EXPECT_EQ(simulate->command, Command::simulate);
    EXPECT_EQ(simulate->simulateArguments, (std::vector<std::string>{"--actions", "tap tab", "--verbose"}));
}

} // namespace
} // namespace wendlo
