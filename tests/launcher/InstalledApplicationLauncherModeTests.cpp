/*
 * Checks how installed applications are found, cached, named, ranked and launched, using a
 * simulated disk, workspace, clock and run loop. Tests put bundles on the simulated disk, ask the
 * mode for items, which scans the folders or reuses a recent scan, and may pass an item back to be
 * opened. Launches complete on the run loop, so their outcome can be checked only after it has
 * run. The session's log and counters show work that the returned items do not, such as a repeated
 * scan or an alert sound.
 */
#include "launcher/InstalledApplicationLauncherMode.h"
#include "platform/PathComponents.h"
#include "support/SimulatedSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;

// Keeps the order of the items, so that comparisons also check the ranking.
std::vector<std::string> titles(const std::vector<LauncherItem>& items) {
    std::vector<std::string> result;
    for (const LauncherItem& item : items) {
        result.push_back(item.title);
    }
    return result;
}

class InstalledApplicationLauncherModeTest : public ::testing::Test {
protected:
    // Passing false for canBeLaunched gives a bundle that the scan finds like the others but whose
    // launch fails.
    void install(const std::string& bundlePath, bool canBeLaunched = true) {
        session.desktop->installApplication({.localizedName = lastPathComponent(bundlePath),
                                             .bundlePath = bundlePath,
                                             .canBeLaunched = canBeLaunched});
    }
    SimulatedFileSystem& disk() { return session.desktop->fileSystem(); }
    std::vector<std::string> scanned() { return mode->installedApplicationLocators(); }

    // Has to be declared before the mode, whose initialiser takes its services from the session.
    testing::SimulatedSession session;
    // Held by pointer so that a test can destroy the mode while a launch is still pending.
    std::unique_ptr<InstalledApplicationLauncherMode> mode =
        std::make_unique<InstalledApplicationLauncherMode>(session.fileManager, session.workspace,
                                                           session.alertSound, session.clock());
};

TEST_F(InstalledApplicationLauncherModeTest, SearchesTheFiveFoldersInOrder) {
    EXPECT_THAT(mode->searchedDirectoryLocators(),
                ElementsAre("/Applications", "/Applications/Utilities", "/System/Applications",
                            "/System/Applications/Utilities", "/Users/user/Applications"));
    EXPECT_EQ(mode->displayName(), "Applications");
    EXPECT_EQ(mode->searchPlaceholder(), "Search applications");
}

// The result follows the order of the searched folders, not that of installation: Mine.app is
// installed first and comes last. Within a folder nothing is sorted by name, so Zed precedes
// Safari; sorting is left to items(). The extension's case matters, and a leading dot or the
// hidden flag excludes a bundle.
TEST_F(InstalledApplicationLauncherModeTest, FindsOnlyDirectBundlesWithTheExactExtension) {
    install("/Users/user/Applications/Mine.app");
    install("/System/Applications/Utilities/Terminal.app");
    install("/Applications/Zed.app");
    install("/Applications/Safari.app");
    install("/Applications/Shouting.APP");
    install("/Applications/.Secret.app");
    install("/Applications/Flagged.app");
    disk().entry("/Applications/Flagged.app")->isHidden = true;
    install("/Applications/Games/Chess.app"); // one folder too deep
    disk().createFile("/Applications/readme.txt");
    install("/Applications/Utilities/Safari.app"); // the same application twice counts twice
    install("/System/Applications/Hidden Folder.app");
    // The Utilities folder inside is searched in its own right, so Terminal is still found
    // although its parent cannot be listed.
    disk().entry("/System/Applications")->isReadable = false; // skipped, and nothing else is lost

    EXPECT_THAT(scanned(), ElementsAre("/Applications/Zed.app", "/Applications/Safari.app",
                                       "/Applications/Utilities/Safari.app",
                                       "/System/Applications/Utilities/Terminal.app",
                                       "/Users/user/Applications/Mine.app"));
    EXPECT_TRUE(
        session.log->contains(LogCategory::launcher, LogLevel::info, "scanned 5 installed applications"));
}

TEST_F(InstalledApplicationLauncherModeTest, TheScanIsReusedForThirtySeconds) {
    install("/Applications/Safari.app");
    mode->items("");
    // One scan takes several directory listings, so the count after the first scan serves as the
    // unit for the comparisons below.
    const int listingsOfOneScan = session.fileManager->directoryListingCount();
    install("/Applications/Notes.app");
    // At 29.9 seconds the old scan still answers, and Notes, installed in the meantime, is
    // missing.
    session.runLoop->advance(29.9);
    EXPECT_THAT(titles(mode->items("")), ElementsAre("Safari"));
    EXPECT_EQ(session.fileManager->directoryListingCount(), listingsOfOneScan);
    EXPECT_EQ(session.log->count("scanned 1 installed applications"), 1u);

    // This completes the thirty seconds. The limit itself no longer counts as fresh, so the
    // folders are listed a second time and the count doubles.
    session.runLoop->advance(0.1);
    EXPECT_THAT(titles(mode->items("")), ElementsAre("Notes", "Safari"));
    EXPECT_EQ(session.fileManager->directoryListingCount(), 2 * listingsOfOneScan);
    EXPECT_EQ(session.log->count("scanned 2 installed applications"), 1u);
}

TEST_F(InstalledApplicationLauncherModeTest, AClockSetBackDoesNotKeepTheScanAlive) {
    Date now = Date::fromSecondsSinceReferenceDate(1000);
    // Reads the time through a reference to the local variable, so the test can move the clock
    // either way; the variable must outlive the mode.
    InstalledApplicationLauncherMode backdated(session.fileManager, session.workspace, session.alertSound,
                                               [&now] { return now; });
    backdated.items("");
    // The scan's age is now minus 3600 seconds. A plain test for less than thirty would accept
    // that and keep the old result for over an hour, so a negative age has to lead to a new scan
    // as well.
    now = now.addingSeconds(-3600);
    backdated.items("");
    EXPECT_EQ(session.log->count("scanned 0 installed applications"), 2u);
}

TEST_F(InstalledApplicationLauncherModeTest, EqualScoresAreOrderedByNameRegardlessOfCase) {
    for (const char* name : {"zebra", "Beta", "alpha", "Alpha Centauri", "beta Max", "Émile"}) {
        install("/Applications/" + std::string(name) + ".app");
    }
    // An empty query scores all names alike, which leaves the order to the name comparison. Émile
    // stands among the plain letters, before zebra; comparing bytes would put it last.
    EXPECT_THAT(titles(mode->items("")),
                ElementsAre("alpha", "Alpha Centauri", "Beta", "beta Max", "Émile", "zebra"));
    // Prefix matches (shorter first), then equal subsequence matches by name, then a looser one.
    EXPECT_THAT(titles(mode->items("a")),
                ElementsAre("alpha", "Alpha Centauri", "Beta", "beta Max", "zebra"));
}

TEST_F(InstalledApplicationLauncherModeTest, TheNameIsTheDisplayNameWithoutItsExtension) {
    install("/Applications/Safari.app");
    install("/Applications/Localized.app");
    disk().entry("/Applications/Localized.app")->displayName = "Übersetzt";
    install("/Applications/Nameless.app");
    // An empty display name falls back to the bundle's file name, so no item is left without a
    // title.
    disk().entry("/Applications/Nameless.app")->displayName = "";

    EXPECT_EQ(mode->applicationDisplayName("/Applications/Safari.app"), "Safari");
    EXPECT_EQ(mode->applicationDisplayName("/Applications/Localized.app"), "Übersetzt");
    EXPECT_EQ(mode->applicationDisplayName("/Applications/Nameless.app"), "Nameless");
    EXPECT_THAT(titles(mode->items("uber")), ElementsAre("Übersetzt"));
    // Titles carry no extension, so a query that includes it finds nothing.
    EXPECT_TRUE(mode->items("safari.app").empty());
}

TEST_F(InstalledApplicationLauncherModeTest, ItemsNameTheBundleItsFolderAndItsIcon) {
    auto icon = std::make_shared<const Image>(Image{"terminal", {32, 32}, {}});
    session.desktop->installApplication(
        {.localizedName = "Terminal", .bundlePath = "/Applications/Utilities/Terminal.app", .icon = icon});
    const auto items = mode->items("term");
    ASSERT_EQ(items.size(), 1u);
    // The expected item is built without the icon and still compares equal, so equality does not
    // cover the icon and it needs the check of its own below.
    EXPECT_EQ(
        items[0],
        (LauncherItem{"/Applications/Utilities/Terminal.app", "Terminal", "/Applications/Utilities", {}}));
    EXPECT_EQ(items[0].icon, icon);
}

TEST_F(InstalledApplicationLauncherModeTest, OpeningAnItemLaunchesTheApplication) {
    install("/Applications/Safari.app");
    mode->activateItem(mode->items("safari").at(0));
    session.runLoop->runUntilIdle();

    const auto frontmost = session.workspace->frontmostApplication();
    ASSERT_TRUE(frontmost.has_value());
    EXPECT_EQ(frontmost->bundlePath, "/Applications/Safari.app");
    EXPECT_TRUE(session.log->contains(LogCategory::launcher, LogLevel::info, "launching application Safari"));
    EXPECT_EQ(session.desktop->beepCount(), 0);
}

// The process already running is reused: 40 comes to the front and the number of applications
// stays at two. The other application is launched after it, so that coming forward is a real
// change.
TEST_F(InstalledApplicationLauncherModeTest, OpeningARunningApplicationBringsItForward) {
    install("/Applications/Safari.app");
    session.desktop->launchApplication({.processIdentifier = 40, .bundlePath = "/Applications/Safari.app"});
    session.desktop->launchApplication({.processIdentifier = 41, .localizedName = "Other"});
    mode->activateItem(mode->items("safari").at(0));
    session.runLoop->runUntilIdle();

    EXPECT_EQ(session.desktop->frontmostProcessIdentifier(), 40);
    EXPECT_EQ(session.desktop->applications().size(), 2u);
}

TEST_F(InstalledApplicationLauncherModeTest, AFailedLaunchIsLoggedAndSoundsTheAlertAfterwards) {
    install("/Applications/Broken.app", false);
    mode->activateItem(mode->items("broken").at(0));
    EXPECT_EQ(session.desktop->beepCount(), 0); // the launch has not completed yet

    session.runLoop->runUntilIdle();
    EXPECT_EQ(session.desktop->beepCount(), 1);
    EXPECT_TRUE(session.log->contains(
        LogCategory::launcher, LogLevel::error,
        "application launch failed: The application “Broken” could not be launched because a miscellaneous "
        "error occurred."));
    EXPECT_TRUE(session.desktop->applications().empty());
}

// The item comes from a scan made while the bundle still existed, so the failure shows at launch
// and not in the search. Destroying the mode before the run loop runs checks that the completion
// can still log and sound the alert without it; a completion that relied on the mode would touch a
// destroyed object.
TEST_F(InstalledApplicationLauncherModeTest, ABundleRemovedSinceTheScanFailsToOpen) {
    install("/Applications/Gone.app");
    const auto item = mode->items("gone").at(0);
    disk().remove("/Applications/Gone.app");
    mode->activateItem(item);
    mode.reset(); // the launch outlives the mode
    session.runLoop->runUntilIdle();

    EXPECT_EQ(session.desktop->beepCount(), 1);
    EXPECT_TRUE(session.log->contains(LogCategory::launcher, LogLevel::error,
                                      "application launch failed: The application “Gone” can’t be opened."));
}

} // namespace
} // namespace wendlo
