// The simulated file manager, and the workspace's icons for what it holds.
#include "support/SimulatedSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;

// Names are created out of alphabetical order, so that a sorted listing would fail.
TEST(SimulatedFileManagerTest, ListsInCreationOrderAndHonoursTheHiddenFlag) {
    testing::SimulatedSession session;
    SimulatedFileSystem& disk = session.desktop->fileSystem();
    disk.createDirectory("/Applications/Zed.app");
    // Hidden by its leading dot alone; no flag is set on it, unlike Flagged.app below.
    disk.createFile("/Applications/.DS_Store");
    disk.createDirectory("/Applications/Flagged.app");
    disk.entry("/Applications/Flagged.app")->isHidden = true;
    // Creates Nested on the way. The listing shows Nested but not Deep.app, since it covers direct
    // children only.
    disk.createDirectory("/Applications/Nested/Deep.app");
    disk.createDirectory("/Applications/Alpha.app");

    EXPECT_THAT(*session.fileManager->contentsOfDirectory("/Applications",
                                                          DirectoryEnumerationOption::skipsHiddenFiles),
                ElementsAre("/Applications/Zed.app", "/Applications/Nested", "/Applications/Alpha.app"));
    // With no options the two hidden entries count as well: Zed, .DS_Store, Flagged, Nested and
    // Alpha make 5.
    EXPECT_EQ(session.fileManager->contentsOfDirectory("/Applications", 0)->size(), 5u);
    EXPECT_EQ(session.fileManager->contentsOfDirectory("/Missing", 0), std::nullopt);
    // An unreadable directory answers as a missing one does, with no list at all instead of an
    // empty one.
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

    // Compares pointers: the workspace hands out the installed image itself, not a copy.
    EXPECT_EQ(session.workspace->iconForFile("/Applications/Safari.app"), icon);
    // An installed bundle without an icon still counts as an application, so it gets neither the
    // folder nor the document icon.
    EXPECT_EQ(session.workspace->iconForFile("/Applications/Plain.app")->name, "GenericApplicationIcon");
    EXPECT_EQ(session.workspace->iconForFile("/Users/user")->name, "GenericFolderIcon");
    EXPECT_EQ(session.workspace->iconForFile("/Users/user/notes.txt")->name, "GenericDocumentIcon");
}

} // namespace
} // namespace wendlo
