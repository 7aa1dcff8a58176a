/*
 * Follows a Debian package from recognising its first bytes to handing it to a program that
 * installs it. The plain tests cover the archive check, the quoted shell command and the choice
 * among given applications. The fixture then runs the whole hand-off: it points the XDG variables
 * at a private folder, fills that with desktop entries, and passes in a starter that notes
 * argument lists instead of launching programs. The entries and the user's command have to be
 * written before install() is called, because its outcome depends on them.
 */
#include "app/updates/DebianPackage.h"
#include "app/updates/DebianPackageInstaller.h"
#include "platform/simulated/SimulatedUserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wendlo {
namespace {

namespace fs = std::filesystem;

TEST(DebianPackage, IsAnArArchiveLedByDebianBinary) {
    // Two things count: the eight-byte ar signature, newline included, and the name of the first
    // member right behind it. The rows below break one of them at a time.
    EXPECT_TRUE(
        isDebianPackage("!<arch>\ndebian-binary   1704067200  0     0     100644  4         `\n2.0\n"));
    EXPECT_FALSE(isDebianPackage("!<arch>\ncontrol.tar.xz  "));      // an archive, not a package
    EXPECT_FALSE(isDebianPackage("\x89PNG\r\n\x1a\ndebian-binary")); // another file
    EXPECT_FALSE(isDebianPackage("!<arch>\ndebian-bin"));            // cut short
    EXPECT_FALSE(isDebianPackage(""));
}

TEST(DebianPackage, TheAptCommandNamesTheFolderAndTheFileQuoted) {
    EXPECT_EQ(aptInstallCommand("/home/ann/.cache/wendlo/updates/wendlo_0.2.0_amd64.deb"),
              "cd '/home/ann/.cache/wendlo/updates' && sudo apt install './wendlo_0.2.0_amd64.deb'");
    // Inside single quotes the shell leaves $x and the space alone. A single quote can't be
    // escaped there, so it becomes four characters: close the quotes, a backslash and a quote,
    // open them again.
    EXPECT_EQ(aptInstallCommand("/home/o'neil $x/w.deb"),
              "cd '/home/o'\\''neil $x' && sudo apt install './w.deb'");
}

// The identifier also fills the path and the two fields after it, so "store" gets
// /usr/share/applications/store.desktop. The values are positional, so they must follow the field
// order of XdgApplication.
XdgApplication application(std::string identifier, std::vector<std::string> mimeTypes,
                           std::vector<std::string> categories) {
    return {identifier,
            "/usr/share/applications/" + identifier + ".desktop",
            identifier,
            identifier,
            "",
            "",
            std::move(mimeTypes),
            std::move(categories)};
}

TEST(DebianPackageInstaller, AKnownInstallerIsAPackageManagerThatOpensDebianPackages) {
    const std::string deb(debianPackageMimeType);
    // Opens the package type but lacks the PackageManager category; the store in the next line is
    // the reverse case. Each alone must not be enough.
    const auto archiver = application("archiver", {"application/zip", deb}, {"Utility", "Archiving"});
    const auto store = application("store", {"x-scheme-handler/appstream"}, {"System", "PackageManager"});
    const auto installer = application("installer", {deb}, {"System", "PackageManager"});
    const auto second = application("second", {deb}, {"PackageManager"});
    const struct {
        const char* name;
        std::vector<XdgApplication> applications;
        std::optional<std::string> expected;
    } rows[] = {
        {"an archive manager and a store that opens no package", {archiver, store}, std::nullopt},
        {"an installer among them", {archiver, store, installer}, "installer"},
        {"the first of two, in the catalog's order", {second, installer}, "second"},
        {"nothing installed", {}, std::nullopt},
    };
    for (const auto& row : rows) {
        const auto found = DebianPackageInstaller::knownInstaller(row.applications);
        // Comparing identifiers as optionals lets one check cover both "none found" and "the wrong
        // one found".
        EXPECT_EQ(found ? std::optional(found->identifier) : std::nullopt, row.expected) << row.name;
    }
}

// A data home of its own with the installed applications the test writes, and a starter that records.
class DebianPackageInstallerTest : public ::testing::Test {
protected:
    DebianPackageInstallerTest() {
        // Removes what an earlier run with the same process id may have left, so that old entries
        // can't be found.
        fs::remove_all(root);
        fs::create_directories(root / "applications");
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
    }
    // Runs after a failed expectation too, so the folder doesn't stay behind.
    ~DebianPackageInstallerTest() override { fs::remove_all(root); }

    void writeEntry(const std::string& name, const std::string& text) {
        // The stream is a temporary: it closes at the end of this statement, so the text is on
        // disk before an installer looks for it.
        std::ofstream(root / "applications" / name) << text;
    }
    DebianPackageInstaller installer() {
        // The starter holds a pointer to the fixture and reads startSucceeds at each start, so a
        // test can change the result between two calls.
        return DebianPackageInstaller(defaults, [this](const std::vector<std::string>& arguments) {
            started.push_back(arguments);
            return startSucceeds;
        });
    }

    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("wendlo-installer-" + std::to_string(::getpid()));
    const std::string package = "/home/ann/.cache/wendlo/updates/wendlo_0.2.0_amd64.deb";
    std::shared_ptr<SimulatedUserDefaults> defaults = std::make_shared<SimulatedUserDefaults>();
    std::vector<std::vector<std::string>> started;
    bool startSucceeds = true;
};

TEST_F(DebianPackageInstallerTest, HandsThePackageToTheInstalledPackageInstallerEvenWhenNotInMenus) {
    writeEntry("archiver.desktop", "[Desktop Entry]\nType=Application\nName=Archives\nExec=archiver %U\n"
                                   "MimeType=application/vnd.debian.binary-package;\nCategories=Utility;\n");
    // NoDisplay=true hides the entry from menus, but the installer must still be found. The
    // archiver above opens the same type and is passed over for its category.
    writeEntry("installer.desktop",
               "[Desktop Entry]\nType=Application\nName=Package Installer\nNoDisplay=true\n"
               "Exec=package-installer --local %f\nMimeType=application/vnd.debian.binary-package;\n"
               "Categories=System;PackageManager;\n");
    const PackageHandOff handOff = installer().install(package);
    EXPECT_EQ(handOff.outcome, PackageHandOff::Outcome::handedOver);
    EXPECT_EQ(handOff.detail, "Package Installer");
    // The name shown comes from Name, the arguments from Exec: %f turns into the package path as
    // an argument of its own, and --local stays in front.
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"package-installer", "--local", package}}));
}

TEST_F(DebianPackageInstallerTest, NoInstallerKnownStartsNothing) {
    writeEntry("archiver.desktop", "[Desktop Entry]\nType=Application\nName=Archives\nExec=archiver %U\n"
                                   "MimeType=application/vnd.debian.binary-package;\nCategories=Utility;\n");
    EXPECT_EQ(installer().install(package).outcome, PackageHandOff::Outcome::noInstallerKnown);
    EXPECT_TRUE(started.empty());
}

TEST_F(DebianPackageInstallerTest, TheUsersOwnCommandComesFirstAndItsFailuresAreDescribed) {
    writeEntry("installer.desktop",
               "[Desktop Entry]\nType=Application\nName=Package Installer\n"
               "Exec=package-installer %f\nMimeType=application/vnd.debian.binary-package;\n"
               "Categories=PackageManager;\n");
    // The installed entry would qualify, yet the command set here wins. The quoted part stays one
    // argument despite its space, and the package path is added at the end.
    defaults->setObject(CFValue::string("pkexec \"/opt/my installer\""), updateInstallerCommandDefaultsKey);
    PackageHandOff handOff = installer().install(package);
    EXPECT_EQ(handOff.outcome, PackageHandOff::Outcome::handedOver);
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"pkexec", "/opt/my installer", package}}));

    startSucceeds = false;
    handOff = installer().install(package);
    EXPECT_EQ(handOff.outcome, PackageHandOff::Outcome::failed);
    EXPECT_EQ(handOff.detail, "pkexec \"/opt/my installer\" could not be started");

    // The failed start was recorded as well, so the list is emptied here; the last check then
    // speaks for the unreadable command alone.
    started.clear();
    // A quote left open makes the command unreadable. The result is a failure that repeats the
    // text, with no fallback to the installed entry.
    defaults->setObject(CFValue::string("pkexec \"unclosed"), updateInstallerCommandDefaultsKey);
    handOff = installer().install(package);
    EXPECT_EQ(handOff.outcome, PackageHandOff::Outcome::failed);
    EXPECT_EQ(handOff.detail,
              "the installer command of \"updateInstallerCommand\" cannot be read: pkexec \"unclosed");
    EXPECT_TRUE(started.empty());
}

} // namespace
} // namespace wendlo
