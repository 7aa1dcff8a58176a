#include "platform/posix/XdgApplicationCatalog.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

TEST(DesktopEntryGroup, ReadsOnlyTheEntryGroupWithEscapesUndone) {
    const auto keys = parseDesktopEntryGroup("# comment\n[Desktop Action new]\nName=Action\n"
                                             "[Desktop Entry]\nType=Application\nName = Two\\sWords \n"
                                             "Name[de]=Zwei\nComment=a\\nb\\\\c\nName=Later\n");
    EXPECT_EQ(keys.at("Name"), "Two Words"); // the first value of a key counts
    EXPECT_EQ(keys.at("Name[de]"), "Zwei");
    EXPECT_EQ(keys.at("Comment"), "a\nb\\c");
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.size(), 4u);
}

TEST(ExecArguments, SplitsQuotesAndFieldCodes) {
    struct Row {
        const char* exec;
        std::optional<std::vector<std::string>> arguments;
    };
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        EXPECT_EQ(execArguments(row.exec, "Editor", "editor-icon", "/e.desktop"), row.arguments);
    }
}

} // namespace
} // namespace wendlo
