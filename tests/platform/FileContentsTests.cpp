/*
 * Reads files of known content through a size limit and checks that the result is either the whole
 * file or a failure, with no shortened text in between. Each test works in a temporary folder of
 * its own process, and failures are compared by their exact message, which names the system call
 * that failed.
 */
#include "platform/posix/FileContents.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wendlo {
namespace {

namespace fs = std::filesystem;

class FileContentsTest : public ::testing::Test {
protected:
    // Clears what an earlier process with the same id may have left behind. The member root is
    // initialized before this body runs.
    FileContentsTest() {
        fs::remove_all(root);
        fs::create_directories(root / "folder");
    }
    ~FileContentsTest() override {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path file(const std::string& name, const std::string& contents) const {
        std::ofstream(root / name, std::ios::binary) << contents;
        return root / name;
    }

    const fs::path root = fs::temp_directory_path() / ("wendlo-file-contents-" + std::to_string(::getpid()));
};

TEST_F(FileContentsTest, readsAFileWholeUpToItsLimitAndFailsBeyondItNeverCuttingItShort) {
    // The length is given explicitly; without it the string would end at the NUL after "a".
    const std::string binary("a\0b\nc", 5);
    const struct {
        const char* name;
        std::string contents;
        std::size_t limit;
    } rows[] = {
        {"empty", "", 0},
        {"binary bytes and a NUL", binary, 5},
        {"exactly the limit", std::string(200000, 'x'), 200000},
        {"under a limit of several reads", std::string(150000, 'y'), 1 << 20},
    };
    for (const auto& row : rows) {
        const Expected<std::string> read = readFileContents(file("f", row.contents), row.limit);
        // The failure's message is read only when the check fails, since a successful result has
        // no failure to read.
        ASSERT_TRUE(read) << row.name << ": " << read.failure().message();
        EXPECT_EQ(*read, row.contents) << row.name;
    }

    // One byte above the limit is enough to fail, while 200000 bytes passed in the table. In the
    // same way an empty file fits a limit of 0, but a single byte does not.
    const fs::path over = file("over", std::string(200001, 'x'));
    const Expected<std::string> tooLarge = readFileContents(over, 200000);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.failure().message(), "larger than 200000 bytes");
    EXPECT_FALSE(readFileContents(file("one", "x"), 0));
}

TEST_F(FileContentsTest, describesWhatKeptTheFileFromBeingRead) {
    const Expected<std::string> missing = readFileContents(root / "missing", 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().message(), "open: No such file or directory");

    // Opening a folder for reading succeeds on Linux and the error comes from the first read,
    // hence the different prefix.
    const Expected<std::string> folder = readFileContents(root / "folder", 100);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.failure().message(), "read: Is a directory");
}

TEST_F(FileContentsTest, countsTheBytesOfFilesWhoseSizeTheFileSystemDoesNotKnow) {
    // /proc reports a size of 0 for files that hold text.
    const Expected<std::string> status = readFileContents("/proc/self/status", 64 * 1024);
    ASSERT_TRUE(status) << status.failure().message();
    EXPECT_NE(status->find("Name:"), std::string::npos);
    // The limit has to apply to the bytes actually read: judged by the reported size of 0, this
    // file would pass.
    EXPECT_FALSE(readFileContents("/proc/self/status", 16));
}

} // namespace
} // namespace wendlo
