/*
 * Checks the reading of desktop entry files and the splitting of their Exec lines into arguments.
 * Text passes through two layers: string escapes in the file's values come off first, then the
 * quoting rules divide the result into arguments, and commandLine joins both steps. Strict parsing
 * refuses a whole file for one broken line, while lenient parsing drops the offending lines and
 * returns what is left. Tables of rows cover the accepted and rejected forms.
 */
#include "platform/posix/DesktopEntry.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopEntry, ReadsGroupsKeysAndTypedValues) {
    const auto entry = DesktopEntry::parse("# a comment\n"
                                           "\n"
                                           "[Desktop Entry]\n"
                                           "Type = Application\n"
                                           "Name=Text\\sEditor\\twith\\\\tabs\n"
                                           "Name[de]=Texteditor\n"
                                           "Terminal=false\n"
                                           "Hidden=yes\r\n"
                                           "[Desktop Action New]\n"
                                           "Name=New Window\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string("Type"), "Application");
    // Escapes are read from left to right. In the file the value ends in with\\tabs, where the
    // pair of backslashes becomes one and the t stays a letter; a search for \t alone would
    // produce a tab there.
    EXPECT_EQ(entry->string("Name"), "Text Editor\twith\\tabs");
    // A localised key is looked up by its full text, brackets included; plain "Name" does not fall
    // back to it.
    EXPECT_EQ(entry->string("Name[de]"), "Texteditor");
    EXPECT_EQ(entry->boolean("Terminal"), false);
    // The word "yes" is no boolean, and the answer is empty instead of false.
    EXPECT_EQ(entry->boolean("Hidden"), std::nullopt);
    EXPECT_EQ(entry->string("Missing"), std::nullopt);
    // Both groups have a "Name". The direct accessors read the main group, so other groups are
    // reached by their header text.
    ASSERT_TRUE(entry->group("Desktop Action New"));
    EXPECT_EQ(*entry->group("Desktop Action New")->rawValue("Name"), "New Window");
}

TEST(DesktopEntry, RejectsMalformedFiles) {
    // One broken rule per row: a key before any group, a line without an equals sign, a repeated
    // key, a repeated group, an unclosed header, an underscore in a key, an unclosed locale and
    // bytes that are not UTF-8.
    const char* malformed[] = {
        "Name=before any group\n[Desktop Entry]\n",
        "[Desktop Entry]\nnot a key value line\n",
        "[Desktop Entry]\nName=a\nName=b\n",
        "[Desktop Entry]\n[Desktop Entry]\n",
        "[Desktop Entry\nName=a\n",
        "[Desktop Entry]\nBad_Key=a\n",
        "[Desktop Entry]\nName[=a\n",
        "[Desktop Entry]\nName=\xff\xfe\n",
    };
    for (const char* text : malformed) {
        EXPECT_EQ(DesktopEntry::parse(text), std::nullopt) << text;
    }
}

TEST(DesktopEntry, LenientReadingSkipsOnlyTheLinesThatBreakTheRules) {
    const std::string text = "Name=before any group\n"
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "not a key value line\n"
                             "Bad_Key=a\n"
                             "Name=App\n"
                             "Name=Again\n"
                             "Comment=\xff\xfe\n"
                             "[Broken\n"
                             "Icon=under the broken header\n"
                             "[Desktop Entry]\n"
                             "Exec=app\n";
    EXPECT_EQ(DesktopEntry::parse(text), std::nullopt);
    const DesktopEntry entry = DesktopEntry::parseLenient(text);
    EXPECT_EQ(entry.string("Type"), "Application");
    // The first of two equal keys wins, so "Again" is dropped.
    EXPECT_EQ(entry.string("Name"), "App");
    EXPECT_EQ(entry.string("Comment"), std::nullopt);
    // Keys below a broken header are dropped with it. Crediting them to the group above would give
    // this entry an icon from an unknown group.
    EXPECT_EQ(entry.string("Icon"), std::nullopt);
    EXPECT_EQ(entry.string("Exec"), "app");
    // The repeated header continues the existing group instead of adding one, which is also why
    // Exec is found.
    EXPECT_EQ(entry.groups.size(), 1u);
}

TEST(DesktopEntry, SplitsExecLinesByTheQuotingRules) {
    struct Row {
        const char* exec;
        std::optional<Arguments> expected;
    };
    // With no files to pass, %U and %f vanish without leaving an empty argument, while a written
    // "" is kept as one. A doubled percent sign becomes a single one, and a run of spaces
    // separates just once. Rejected rows give no arguments at all, not a partial list.
    const Row rows[] = {
        {"gedit %U", Arguments{"gedit"}},
        {"/usr/bin/app --new-window %f", Arguments{"/usr/bin/app", "--new-window"}},
        {R"("/opt/My Apps/app" --title "a \"quoted\" \$HOME \`x\` \\ back")",
         Arguments{"/opt/My Apps/app", "--title", R"(a "quoted" $HOME `x` \ back)"}},
        {"app 100%% --rate=%%d", Arguments{"app", "100%", "--rate=%d"}},
        {R"("app" "")", Arguments{"app", ""}},
        {"app  --two   spaces", Arguments{"app", "--two", "spaces"}},
        {"app %z", std::nullopt},       // unknown field code
        {R"("app %f")", std::nullopt},  // field code inside quotes
        {R"("app)", std::nullopt},      // open quote
        {"app 'single'", std::nullopt}, // reserved character unquoted
        {"app $HOME", std::nullopt},    // reserved character unquoted
        {R"("a\qb")", std::nullopt},    // not an escape inside quotes
        {"%U", std::nullopt},           // nothing to run
        {R"("" app)", std::nullopt},    // no program
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(execArguments(row.exec), row.expected) << row.exec;
    }
}

TEST(DesktopEntry, QuotedArgumentsSurviveStringEscapingAndSplitting) {
    const std::string awkward[] = {"/usr/bin/wendlo", "/home/a b/it's \"x\" $y `z` 100% \\ end", " leading",
                                   "tab\there", "new\nline"};
    for (const std::string& argument : awkward) {
        // The order must mirror reading: quote for Exec first, then escape for the file. A
        // backslash becomes two by quoting and four by escaping. The newline case needs the second
        // step, since a raw newline would end the line.
        const std::string written =
            "[Desktop Entry]\nExec=" + escapeDesktopEntryString(quoteExecArgument(argument)) + " --flag\n";
        const auto entry = DesktopEntry::parse(written);
        ASSERT_TRUE(entry) << written;
        // The trailing flag shows that the awkward argument ends where it should and does not
        // swallow what follows.
        EXPECT_EQ(entry->commandLine(), (Arguments{argument, "--flag"})) << written;
    }
    // Four backslashes in the file stand for one inside a quoted argument.
    EXPECT_EQ(DesktopEntry::parse("[Desktop Entry]\nExec=\"a\\\\\\\\b\"\n")->commandLine(),
              Arguments{"a\\b"});
}

} // namespace
} // namespace wendlo
