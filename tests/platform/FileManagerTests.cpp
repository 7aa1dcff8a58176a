/*
 * Checks how paths are taken apart and how folders are listed, once on the real disk and once on a
 * simulated one, and which icon a path gets. The disk tests share a fixture that builds a small
 * temporary tree and removes it afterwards. The simulated tests build their own session, add
 * entries to its file system and query the file manager or workspace on top. In both, a folder
 * that cannot be listed gives an empty optional, which differs from an empty list.
 */
#include "platform/PathComponents.h"
#include "platform/posix/PosixFileManager.h"
#include "support/SimulatedSession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

struct PathCase {
    const char* path;
    const char* lastComponent;
    const char* parent;
    const char* extension;
    const char* withoutExtension;
};

TEST(PathComponentsTest, TakesPathsApartAsThePlatformDoes) {
    // A trailing slash is ignored, and only the last dot starts an extension, so "Archive.tar.app"
    // leaves "Archive.tar". A name that merely begins or ends with its dot has no extension and
    // stays whole. Letter case is kept, and the root is its own last component and its own parent.
    const PathCase cases[] = {
        {"/Applications/Safari.app", "Safari.app", "/Applications", "app", "Safari"},
        {"/Applications/Safari.app/", "Safari.app", "/Applications", "app", "Safari"},
        {"/Applications/Archive.tar.app", "Archive.tar.app", "/Applications", "app", "Archive.tar"},
        {"/Applications/.app", ".app", "/Applications", "", ".app"},
        {"/Applications/Dotted.", "Dotted.", "/Applications", "", "Dotted."},
        {"/Applications/Name.APP", "Name.APP", "/Applications", "APP", "Name"},
        {"/Applications", "Applications", "/", "", "Applications"},
        {"/", "/", "/", "", "/"},
    };
    for (const PathCase& pathCase : cases) {
        SCOPED_TRACE(pathCase.path);
        EXPECT_EQ(lastPathComponent(pathCase.path), pathCase.lastComponent);
        EXPECT_EQ(deletingLastPathComponent(pathCase.path), pathCase.parent);
        EXPECT_EQ(pathExtension(pathCase.path), pathCase.extension);
        EXPECT_EQ(lastPathComponentDeletingExtension(pathCase.path), pathCase.withoutExtension);
    }
}

class PosixFileManagerTest : public ::testing::Test {
protected:
    PosixFileManagerTest() {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        // The unique result keeps tests that run at the same time apart.
        std::string pattern = (std::filesystem::temp_directory_path() / "wendlo-files-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/Safari.app/Contents");
        std::filesystem::create_directories(root + "/.Hidden.app");
        // Chess.app lies one level down, so a listing that descended into folders would show it.
        std::filesystem::create_directories(root + "/Games/Chess.app");
        // The temporary stream closes at the end of the statement, so the text is written before a
        // test looks at the folder.
        std::ofstream(root + "/readme.txt") << "text";
    }
    // The test framework builds a new fixture for each test, so changes to the tree do not carry
    // over.
    ~PosixFileManagerTest() override { std::filesystem::remove_all(root); }

    std::string root;
    PosixFileManager fileManager;
};

TEST_F(PosixFileManagerTest, ListsDirectEntriesSkippingHiddenOnesWhenAsked) {
    // Compared without regard to order, because a real file system promises none. Entries come
    // back as full paths, not bare names.
    EXPECT_THAT(*fileManager.contentsOfDirectory(root, DirectoryEnumerationOption::skipsHiddenFiles),
                UnorderedElementsAre(root + "/Safari.app", root + "/Games", root + "/readme.txt"));
    EXPECT_THAT(*fileManager.contentsOfDirectory(root, 0),
                UnorderedElementsAre(root + "/Safari.app", root + "/.Hidden.app", root + "/Games",
                                     root + "/readme.txt"));
}

TEST_F(PosixFileManagerTest, WhatIsNoReadableFolderCannotBeListed) {
    EXPECT_EQ(fileManager.contentsOfDirectory(root + "/missing", 0), std::nullopt);
    // A regular file is refused like a missing path, instead of being listed as an empty folder.
    EXPECT_EQ(fileManager.contentsOfDirectory(root + "/readme.txt", 0), std::nullopt);
}

TEST_F(PosixFileManagerTest, NamesAndHome) {
    EXPECT_EQ(fileManager.displayName(root + "/Safari.app"), "Safari.app");
    // The name comes from the path even when nothing exists there, and the extension stays.
    EXPECT_EQ(fileManager.displayName(root + "/missing.app"), "missing.app");
    // Checked only where HOME is set and not empty; otherwise there is no known value to compare
    // with.
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_EQ(fileManager.homeDirectoryForCurrentUser(), home);
    }
}

TEST(SimulatedFileManagerTest, ListsInCreationOrderAndHonoursTheHiddenFlag) {
    testing::SimulatedSession session;
    SimulatedFileSystem& disk = session.desktop->fileSystem();
    disk.createDirectory("/Applications/Zed.app");
    disk.createFile("/Applications/.DS_Store");
    disk.createDirectory("/Applications/Flagged.app");
    // Hides an entry whose name has no leading dot, so the listing has to honour both the flag and
    // the dot.
    disk.entry("/Applications/Flagged.app")->isHidden = true;
    // Creates the missing "Nested" on the way, which takes its place in the order at this point.
    disk.createDirectory("/Applications/Nested/Deep.app");
    disk.createDirectory("/Applications/Alpha.app");

    // Zed before Alpha shows that creation order counts, not the alphabet.
    EXPECT_THAT(*session.fileManager->contentsOfDirectory("/Applications",
                                                          DirectoryEnumerationOption::skipsHiddenFiles),
                ElementsAre("/Applications/Zed.app", "/Applications/Nested", "/Applications/Alpha.app"));
    // Five direct entries: Zed, .DS_Store, Flagged, Nested and Alpha. Deep.app belongs to Nested
    // and is not counted.
    EXPECT_EQ(session.fileManager->contentsOfDirectory("/Applications", 0)->size(), 5u);
    EXPECT_EQ(session.fileManager->contentsOfDirectory("/Missing", 0), std::nullopt);
    // The folder still exists but can no longer be read, which gives the same answer as a missing
    // one.
    disk.entry("/Applications")->isReadable = false;
    EXPECT_EQ(session.fileManager->contentsOfDirectory("/Applications", 0), std::nullopt);
    EXPECT_EQ(session.fileManager->homeDirectoryForCurrentUser(), "/Users/user");
}

TEST(SimulatedWorkspaceIconTest, InstalledBundlesShowTheirApplicationsIconOthersAGenericOne) {
    testing::SimulatedSession session;
    auto icon = std::make_shared<const Image>(Image{"safari", {32, 32}, {}});
    session.desktop->installApplication({.bundlePath = "/Applications/Safari.app", .icon = icon});
    session.desktop->installApplication({.bundlePath = "/Applications/Plain.app"});
    session.desktop->fileSystem().createFile("/Users/user/notes.txt");

    // Compares shared pointers, so the workspace must return the installed image itself; an equal
    // copy would fail.
    EXPECT_EQ(session.workspace->iconForFile("/Applications/Safari.app"), icon);
    // A bundle installed without an icon gets the application fallback, not the folder one,
    // although it is a bundle path.
    EXPECT_EQ(session.workspace->iconForFile("/Applications/Plain.app")->name, "GenericApplicationIcon");
    EXPECT_EQ(session.workspace->iconForFile("/Users/user")->name, "GenericFolderIcon");
    EXPECT_EQ(session.workspace->iconForFile("/Users/user/notes.txt")->name, "GenericDocumentIcon");
}

} // namespace
} // namespace wendlo
