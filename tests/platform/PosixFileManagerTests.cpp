/*
 * Runs PosixFileManager against a real directory tree that the fixture builds for each test and
 * deletes afterwards.
 */
#include "platform/posix/PosixFileManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::UnorderedElementsAre;

class PosixFileManagerTest : public ::testing::Test {
protected:
    PosixFileManagerTest() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "wendlo-files-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/Safari.app/Contents");
        std::filesystem::create_directories(root + "/.Hidden.app");
        std::filesystem::create_directories(root + "/Games/Chess.app");
        std::ofstream(root + "/readme.txt") << "text";
    }
    ~PosixFileManagerTest() override { std::filesystem::remove_all(root); }

    // Has no trailing slash, so entries are expected as root + "/name".
    std::string root;
    PosixFileManager fileManager;
};

TEST_F(PosixFileManagerTest, ListsDirectEntriesSkippingHiddenOnesWhenAsked) {
    // Chess.app lies one level down in Games and must not appear. The order of a directory listing
    // is not fixed, hence the unordered match.
    EXPECT_THAT(*fileManager.contentsOfDirectory(root, DirectoryEnumerationOption::skipsHiddenFiles),
                UnorderedElementsAre(root + "/Safari.app", root + "/Games", root + "/readme.txt"));
    EXPECT_THAT(*fileManager.contentsOfDirectory(root, 0),
                UnorderedElementsAre(root + "/Safari.app", root + "/.Hidden.app", root + "/Games",
                                     root + "/readme.txt"));
}

TEST_F(PosixFileManagerTest, WhatIsNoReadableFolderCannotBeListed) {
    // A missing path and a plain file both answer nullopt, so a caller has to test the result
    // before using it.
    EXPECT_EQ(fileManager.contentsOfDirectory(root + "/missing", 0), std::nullopt);
    EXPECT_EQ(fileManager.contentsOfDirectory(root + "/readme.txt", 0), std::nullopt);
}

TEST_F(PosixFileManagerTest, NamesAndHome) {
    EXPECT_EQ(fileManager.displayName(root + "/Safari.app"), "Safari.app");
    // The name is answered for a path that does not exist, too.
    EXPECT_EQ(fileManager.displayName(root + "/missing.app"), "missing.app");
    // Without a usable HOME there is nothing to compare with, and the check is left out.
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_EQ(fileManager.homeDirectoryForCurrentUser(), home);
    }
}

} // namespace
} // namespace wendlo
