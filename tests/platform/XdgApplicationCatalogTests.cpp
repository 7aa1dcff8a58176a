/*
 * Checks how installed desktop entries are read: the lenient parser turns text into groups of
 * keys, and execArguments turns an Exec line into a program and its arguments.
 */
#include "platform/posix/DesktopEntry.h"
#include "platform/posix/XdgApplicationCatalog.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

TEST(DesktopEntryGroup, ReadsOnlyTheEntryGroupWithEscapesUndone) {
    const auto entry = DesktopEntry::parseLenient("# comment\n[Desktop Action new]\nName=Action\n"
                                                  "[Desktop Entry]\nType=Application\nName = Two\\sWords \n"
                                                  "Name[de]=Zwei\nComment=a\\nb\\\\c\nName=Later\n");
    EXPECT_EQ(entry.string("Name"), "Two Words"); // the first value of a key counts
    EXPECT_EQ(entry.string("Name[de]"), "Zwei");
    EXPECT_EQ(entry.string("Comment"), "a\nb\\c");
    EXPECT_EQ(entry.string("Type"), "Application");
    ASSERT_TRUE(entry.group(desktopEntryGroupName));
    // Type, Name, Name[de] and Comment make four: the repeated Name adds no entry, and the action
    // group's Name belongs elsewhere.
    EXPECT_EQ(entry.group(desktopEntryGroupName)->entries.size(), 4u);
}

TEST(ExecArguments, SplitsQuotesAndFieldCodes) {
    struct Row {
        const char* exec;
        // Empty when the line names no program or leaves a quote open.
        std::optional<std::vector<std::string>> arguments;
    };
    // %c and %k are replaced by the name and the entry's path, %k even in the middle of an
    // argument, while %i becomes two arguments, --icon and the icon's name. %% gives one percent
    // sign, and an unknown code such as %z is dropped.
    const Row rows[] = {
        {"editor %U", std::vector<std::string>{"editor"}},
        {"\"/opt/My App/run\" --flag=\"a \\\"b\\\"\" %f",
         std::vector<std::string>{"/opt/My App/run", "--flag=a \"b\""}},
        {"app --name %c --entry=%k 100%%",
         std::vector<std::string>{"app", "--name", "Editor", "--entry=/e.desktop", "100%"}},
        {"app %i", std::vector<std::string>{"app", "--icon", "editor-icon"}},
        {"sh -c \"rm -rf $HOME; echo\"", std::vector<std::string>{"sh", "-c", "rm -rf $HOME; echo"}},
        {"app \"unterminated", std::nullopt},
        {"   ", std::nullopt},
        {"%F", std::nullopt},
        // Installed entries are read leniently: what the quoting rules forbid is taken as written.
        {"app\t--tab 'single' a;b %z", std::vector<std::string>{"app", "--tab", "'single'", "a;b"}},
        {"wine C:\\\\x \"a\\qb %f\" 50%", std::vector<std::string>{"wine", "C:\\\\x", "a\\qb %f", "50%"}},
        // A field code that expands to nothing leaves no empty argument behind, nor an empty program.
        {"app %U --new", std::vector<std::string>{"app", "--new"}},
        {"\"\" app", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        // The three values after the line feed %c, %i and %k, in that order.
        EXPECT_EQ(execArguments(row.exec, "Editor", "editor-icon", "/e.desktop"), row.arguments);
    }
}

} // namespace
} // namespace wendlo
