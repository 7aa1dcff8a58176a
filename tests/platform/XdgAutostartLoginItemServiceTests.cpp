/*
 * Exercises the login item service, which registers the program through a desktop entry in the XDG
 * autostart folder. Fixture tests build a service on a real folder tree, call it, and check both
 * the status it reports and the entry file it leaves, read back as text or through DesktopEntry.
 * Registration lives in that file and not in the service object, so a second service on the same
 * folder sees what the first one wrote. Outcomes are compared as text, where an empty text means
 * success.
 */
#include "platform/posix/DesktopEntry.h"
#include "platform/posix/XdgAutostartLoginItemService.h"
#include "support/ExpectedText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace wendlo {
namespace {

namespace fs = std::filesystem;
using testing::failureText;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a missing entry shows up as a failed comparison and not as an exception.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// text can be read back on the next line. The parent folder must exist already, since a failed
// open is not reported.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A configuration home of its own under the test's temporary folder, with a stand-in program.
class XdgAutostartTest : public ::testing::Test {
protected:
    // The path members are initialised before this body runs. The configuration folder is left out
    // on purpose of the tree made here, so that registering has to create it.
    XdgAutostartTest() {
        fs::remove_all(root);
        fs::create_directories(root / "bin dir");
        writeText(program, "#!/bin/sh\n");
        // The execute permission matters: status() reports notFound for a program that lacks it.
        fs::permissions(program, fs::perms::owner_all);
    }
    // Permissions come back first, because files cannot be removed from a folder without write
    // permission. The error_code overloads matter too: in many tests these paths are missing or
    // changed, and an exception leaving a destructor would end the whole run.
    ~XdgAutostartTest() override {
        std::error_code ignored;
        fs::permissions(root / "config", fs::perms::owner_all, ignored);
        fs::permissions(autostart, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }

    XdgAutostartLoginItemService service(const std::string& executable) const {
        return XdgAutostartLoginItemService(autostart, executable);
    }

    // The process identifier keeps test processes that run at the same time apart. Members are
    // initialised in the order they are declared, and the paths below are built from this one, so
    // it has to stay first.
    const fs::path root = fs::temp_directory_path() / ("wendlo-autostart-" + std::to_string(::getpid()));
    // The space and the dollar sign both need quoting in an Exec line, so each test that registers
    // this program covers that as well.
    const fs::path program = root / "bin dir" / "wendlo $1";
    const fs::path autostart = root / "config" / "autostart";
    // Must match the file name the service chooses, since the tests read, write and look for the
    // entry here directly.
    const fs::path entry = autostart / "tech.quillon.wendlo.desktop";
};

// The answer rests on the lookup function passed in, so the process environment plays no part. An
// empty or relative XDG_CONFIG_HOME counts as unset and HOME takes over; when HOME is no absolute
// path either, there is no folder at all.
TEST(XdgAutostartFolder, FollowsXdgConfigHomeThenHomeAndIgnoresRelativePaths) {
    using Environment = std::map<std::string, std::string>;
    const struct {
        Environment environment;
        std::optional<fs::path> expected;
    } rows[] = {
        {{{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/a"}}, fs::path("/x/config/autostart")},
        {{{"HOME", "/home/a"}}, fs::path("/home/a/.config/autostart")},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/a"}}, fs::path("/home/a/.config/autostart")},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/a"}}, fs::path("/home/a/.config/autostart")},
        {{{"HOME", "relative"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& row : rows) {
        const auto folder =
            XdgAutostartLoginItemService::autostartFolder([&](const char* name) -> const char* {
                // A null pointer means unset, as with getenv, which is different from a variable
                // set to an empty text. The pointer returned points into the row's own map, which
                // outlives the call.
                auto value = row.environment.find(name);
                return value == row.environment.end() ? nullptr : value->second.c_str();
            });
        EXPECT_EQ(folder, row.expected);
    }
}

TEST_F(XdgAutostartTest, RegisterWritesAnEntryThatRunsThisProgramAndNothingElse) {
    auto autostartService = service(program.string());
    EXPECT_EQ(autostartService.status(), LoginItemStatus::notRegistered);
    ASSERT_EQ(failureText(autostartService.registerApplication()), "");
    EXPECT_EQ(autostartService.status(), LoginItemStatus::enabled);

    // The dollar sign is escaped twice. Quoting for Exec turns $1 into \$1, and escaping that as a
    // desktop entry string doubles the backslash, so the file holds \\$1.
    EXPECT_EQ(readText(entry), "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Version=1.4\n"
                               "Name=Wendlo\n"
                               "Icon=tech.quillon.wendlo\n"
                               "Exec=\"" +
                                   root.string() +
                                   "/bin dir/wendlo \\\\$1\"\n"
                                   "X-Wendlo-Autostart=true\n");
    // The mask 0777 drops the file type bits from the mode. Entry and folder must be open to their
    // owner alone, which plain defaults would not give: under a umask of 022 they come out as 0644
    // and 0755.
    struct stat information {};
    ASSERT_EQ(::stat(entry.c_str(), &information), 0);
    EXPECT_EQ(information.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(autostart.c_str(), &information), 0);
    EXPECT_EQ(information.st_mode & 0777, 0700u);

    // What a session's autostart reader makes of it: this program, with no arguments.
    const auto parsed = DesktopEntry::parse(readText(entry));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->string("Type"), "Application");
    // Reading undoes both layers of escaping, and the space in the folder name must not split the
    // path into two arguments.
    EXPECT_EQ(parsed->commandLine(), std::vector<std::string>{program.string()});
}

TEST_F(XdgAutostartTest, RegisteringAgainReplacesTheEntryInOneStep) {
    ASSERT_EQ(failureText(service(program.string()).registerApplication()), "");
    const fs::path moved = root / "bin dir" / "wendlo-2";
    fs::copy_file(program, moved);
    // The old file keeps its inode until the new one takes its place, so a replacement written
    // beside it is bound to have another number.
    struct stat before {};
    ::stat(entry.c_str(), &before);
    ASSERT_EQ(failureText(service(moved.string()).registerApplication()), "");
    struct stat after {};
    ::stat(entry.c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino); // a new file renamed over the old one, not rewritten in place
    EXPECT_EQ(DesktopEntry::parse(readText(entry))->commandLine(), std::vector<std::string>{moved.string()});
    for (const auto& file : fs::directory_iterator(autostart)) {
        EXPECT_EQ(file.path().filename(), entry.filename()); // no temporary file left behind
    }
}

TEST_F(XdgAutostartTest, StatusIsEnabledOnlyWhileTheProgramTheEntryRunsExists) {
    auto autostartService = service(program.string());
    ASSERT_EQ(failureText(autostartService.registerApplication()), "");
    // The file still exists here but can no longer be executed, which counts the same as a missing
    // program.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(autostartService.status(), LoginItemStatus::notFound);
    fs::remove(program);
    EXPECT_EQ(autostartService.status(), LoginItemStatus::notFound);
    // Removing the entry does not need the program, so a login item whose program is gone can
    // still be cleared.
    ASSERT_EQ(failureText(autostartService.unregisterApplication()), "");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(autostartService.status(), LoginItemStatus::notRegistered);
}

TEST_F(XdgAutostartTest, UnregisteringWhenNotRegisteredIsADescribedFailure) {
    EXPECT_EQ(failureText(service(program.string()).unregisterApplication()),
              "not registered: " + entry.string() + " does not exist");
}

// The entry names this program's path in Exec but has no X-Wendlo-Autostart line, so the path
// alone does not make it ours. Neither registering nor unregistering may change a single byte of
// it.
TEST_F(XdgAutostartTest, AForeignEntryOfTheSameNameIsLeftAlone) {
    fs::create_directories(autostart);
    const std::string foreign =
        "[Desktop Entry]\nType=Application\nName=My own\nExec=" + program.string() + "\n";
    writeText(entry, foreign);
    auto autostartService = service(program.string());
    EXPECT_EQ(autostartService.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(failureText(autostartService.registerApplication()),
              entry.string() + " exists and was not written by Wendlo; it is left as it is");
    EXPECT_EQ(failureText(autostartService.unregisterApplication()),
              entry.string() + " was not written by Wendlo; it is left as it is");
    EXPECT_EQ(readText(entry), foreign);
    // A file that cannot be parsed is treated as someone else's too, and registering must not
    // overwrite it.
    writeText(entry, "garbage that is no desktop entry");
    EXPECT_FALSE(autostartService.registerApplication());
    EXPECT_EQ(readText(entry), "garbage that is no desktop entry");
}

TEST_F(XdgAutostartTest, AFolderThatCannotBeMadeOrWrittenIsADescribedFailure) {
    // The configuration home is a file: the autostart folder cannot exist.
    writeText(root / "config", "");
    auto blocked = service(program.string());
    const std::string failure = failureText(blocked.registerApplication());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the system's own reason after it open.
    EXPECT_EQ(failure.rfind("cannot write " + entry.string() + ": create folder", 0), 0u) << failure;
    EXPECT_EQ(blocked.status(), LoginItemStatus::notRegistered);

    // No folder is what autostartFolder returns when neither variable is usable.
    EXPECT_EQ(failureText(XdgAutostartLoginItemService(std::nullopt, program.string()).registerApplication()),
              "no configuration folder: neither XDG_CONFIG_HOME nor HOME names an absolute path");
    EXPECT_FALSE(XdgAutostartLoginItemService(autostart, "relative/wendlo").registerApplication());
}

TEST_F(XdgAutostartTest, AReadOnlyFolderIsADescribedFailure) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which may write into a read-only folder";
    }
    fs::create_directories(autostart);
    // Read and execute still allow listing the folder and looking up names, but not creating a
    // file in it. The fixture's destructor gives the write permission back.
    fs::permissions(autostart, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string failure = failureText(service(program.string()).registerApplication());
    EXPECT_NE(failure.find("Permission denied"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(XdgAutostartTest, ARegisteredEntryWouldRunTheRunningProgram) {
    const auto running = XdgAutostartLoginItemService::runningExecutablePath();
    ASSERT_TRUE(running);
    EXPECT_TRUE(fs::path(*running).is_absolute());
    ASSERT_EQ(failureText(service(*running).registerApplication()), "");
    EXPECT_EQ(service(*running).status(), LoginItemStatus::enabled);
    for (const auto& file : fs::directory_iterator(autostart)) {
        const auto parsed = DesktopEntry::parse(readText(file.path()));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->string("Type"), "Application");
        // The key must be absent altogether, since Hidden=true tells a session to treat the entry
        // as deleted.
        EXPECT_EQ(parsed->boolean("Hidden"), std::nullopt);
        const auto commandLine = parsed->commandLine();
        ASSERT_TRUE(commandLine);
        // Compares the files themselves and not their spelling, so a path that leads through a
        // symbolic link still matches.
        EXPECT_TRUE(fs::equivalent(commandLine->front(), "/proc/self/exe"));
    }
}

// The entry as Wendlo 0.1.0 wrote it, from a build tree: a later version, installed, must count it as
// its own, replace it with one that runs the installed program and be able to remove it.
TEST_F(XdgAutostartTest, AnEntryAnEarlierVersionWroteIsOurs) {
    const fs::path buildTreeProgram = root / "bin dir" / "wendlo-build";
    fs::copy_file(program, buildTreeProgram);
    fs::create_directories(autostart);
    // This entry has another Version and no Icon line, so recognising our own entries must not
    // depend on the exact text written today.
    writeText(entry, "[Desktop Entry]\nType=Application\nVersion=1.5\nName=Wendlo\nExec=\"" +
                         buildTreeProgram.string() + "\"\nX-Wendlo-Autostart=true\n");
    auto installed = service(program.string());
    // Enabled although the entry runs the build tree's program: status looks at the program the
    // entry names, not at the one this service was made with.
    EXPECT_EQ(installed.status(), LoginItemStatus::enabled);
    ASSERT_EQ(failureText(installed.registerApplication()), "");
    EXPECT_EQ(DesktopEntry::parse(readText(entry))->commandLine(),
              std::vector<std::string>{program.string()});
    // With the old program gone, the status can stay enabled only if registering really pointed
    // the entry at the installed one.
    fs::remove(buildTreeProgram);
    EXPECT_EQ(installed.status(), LoginItemStatus::enabled);
    EXPECT_EQ(failureText(installed.unregisterApplication()), "");
    EXPECT_FALSE(fs::exists(entry));
}

// After a package upgrade replaced the running program's file, /proc/self/exe names the old one
// "PATH (deleted)": the entry must run the new program at PATH, never a name that does not exist.
TEST_F(XdgAutostartTest, AProgramReplacedWhileRunningRegistersThePathItWasStartedFrom) {
    // The suffix is dropped only when a file exists at the path before it. Nothing exists at
    // "gone", so that text stays whole, and so does a bare suffix, which would otherwise leave an
    // empty path.
    const struct {
        std::string linkTarget;
        std::string expected;
    } rows[] = {
        {program.string(), program.string()},
        {program.string() + " (deleted)", program.string()},
        {(root / "gone").string() + " (deleted)", (root / "gone").string() + " (deleted)"},
        {" (deleted)", " (deleted)"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(XdgAutostartLoginItemService::executablePathFromLink(row.linkTarget), row.expected)
            << row.linkTarget;
    }
}

} // namespace
} // namespace wendlo
