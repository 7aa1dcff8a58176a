/*
 * Checks icon lookup over a small tree of real files, and how the name of the configured icon
 * theme is read from toolkit settings. The fixture writes the themes and icons, and the lookup
 * tests build an XdgIconTheme on its folders and compare the paths it returns. The icon files hold
 * a single letter, so the answers must come from folders, file names and index.theme and never
 * from image content.
 */
#include "platform/posix/XdgIconTheme.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wendlo {
namespace {

namespace fs = std::filesystem;

// Two base folders and a pixmap folder: "Mine" (inheriting "Parent") and hicolor in the first,
// "Parent" in the second.
struct IconThemeFixture : ::testing::Test {
    // The icon editor exists in both Mine and hicolor, so a lookup shows which theme was asked
    // first. Mine's index lists 16x16/apps, but that folder is never created.
    IconThemeFixture() {
        root = fs::temp_directory_path() / ("wendlo-icon-theme-" + std::to_string(::getpid()));
        fs::remove_all(root);
        write("base1/Mine/index.theme", "[Icon Theme]\nName=Mine\nInherits=Parent\n"
                                        "Directories=16x16/apps,48x48/apps,scalable/apps\n"
                                        "[16x16/apps]\nSize=16\nType=Fixed\n"
                                        "[48x48/apps]\nSize=48\nType=Fixed\n"
                                        "[scalable/apps]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n");
        write("base1/Mine/48x48/apps/editor.png");
        write("base1/Mine/48x48/apps/both.svg");
        write("base1/Mine/48x48/apps/both.png");
        write("base1/Mine/scalable/apps/viewer.svg");
        write("base2/Parent/index.theme",
              "[Icon Theme]\nName=Parent\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\nType=Threshold\n");
        write("base2/Parent/32x32/apps/inherited.png");
        write("base1/hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,256x256/apps\n"
                                           "[48x48/apps]\nSize=48\nType=Threshold\n"
                                           "[256x256/apps]\nSize=256\nType=Threshold\n");
        write("base1/hicolor/48x48/apps/editor.png");
        write("base1/hicolor/256x256/apps/editor.png");
        write("base1/hicolor/48x48/apps/fallback.png");
        write("pixmaps/old.xpm");
        write("elsewhere/absolute.png");
    }
    ~IconThemeFixture() override { fs::remove_all(root); }

    // Creates missing parent folders first, because an output stream does not. The file is closed
    // at the end of the statement and can be read at once.
    void write(const std::string& path, const std::string& text = "x") const {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    std::string path(const std::string& relative) const { return (root / relative).string(); }
    // The base folders are searched as one set: Mine lies in the first and the Parent it inherits
    // from in the second.
    XdgIconTheme theme(const std::string& name) const {
        return XdgIconTheme(name, {path("base1"), path("base2")}, {path("pixmaps")});
    }

    fs::path root;
};

TEST_F(IconThemeFixture, TheCurrentThemeItsParentsHicolorAndThePixmapsAnswerInThatOrder) {
    struct Row {
        const char* name;
        std::string icon;
        int size;
        std::optional<std::string> found; // relative to the fixture
    };
    // Sizes are matched by folder type. Threshold allows a difference of 2 unless the index says
    // otherwise, so 30 fits the 32 folder; Scalable takes its range, so 200 fits 8 to 512. At 16
    // nothing in Mine fits, and its 48 folder is used as the nearest.
    const Row rows[] = {
        {"the folder of the size asked", "editor", 48, "base1/Mine/48x48/apps/editor.png"},
        {"no folder of that size: the theme's nearest, before hicolor's exact one", "editor", 16,
         "base1/Mine/48x48/apps/editor.png"},
        {"PNG before SVG in one folder", "both", 48, "base1/Mine/48x48/apps/both.png"},
        {"a scalable folder covers its range", "viewer", 200, "base1/Mine/scalable/apps/viewer.svg"},
        {"an inherited theme in another base folder", "inherited", 30,
         "base2/Parent/32x32/apps/inherited.png"},
        {"hicolor after the themes", "fallback", 48, "base1/hicolor/48x48/apps/fallback.png"},
        {"the pixmap folder last", "old", 48, "pixmaps/old.xpm"},
        {"a name written with its extension", "old.xpm", 48, "pixmaps/old.xpm"},
        {"an absolute path", "", 48, "elsewhere/absolute.png"},
        {"an absolute path that does not exist", "/nonexistent/icon.png", 48, std::nullopt},
        {"a relative path is no name", "../pixmaps/old", 48, std::nullopt},
        {"nowhere", "missing", 48, std::nullopt},
    };
    const XdgIconTheme mine = theme("Mine");
    for (const Row& row : rows) {
        // The absolute path depends on the fixture's root and cannot be written in the table, so
        // an empty icon name stands for it.
        const std::string icon = row.icon.empty() ? path("elsewhere/absolute.png") : row.icon;
        const std::optional<std::string> expected =
            row.found ? std::optional(path(*row.found)) : std::nullopt;
        EXPECT_EQ(mine.iconPath(icon, row.size), expected) << row.name;
        // The second answer must equal the first, for icons that were not found as well, whether
        // or not the lookup remembers anything.
        EXPECT_EQ(mine.iconPath(icon, row.size), expected) << row.name << ", asked again";
    }
}

// An empty name and an unknown one behave alike. Size 200 fits neither hicolor folder; it is 56
// away from 256 and 152 away from 48, so the larger one wins. Parent is not reached, because no
// theme in use inherits from it.
TEST_F(IconThemeFixture, WithoutACurrentThemeOrWithAnUnknownOneHicolorAnswers) {
    for (const char* name : {"", "NoSuchTheme"}) {
        const XdgIconTheme plain = theme(name);
        EXPECT_EQ(plain.iconPath("editor", 48), path("base1/hicolor/48x48/apps/editor.png")) << name;
        EXPECT_EQ(plain.iconPath("editor", 200), path("base1/hicolor/256x256/apps/editor.png")) << name;
        EXPECT_EQ(plain.iconPath("inherited", 32), std::nullopt) << name;
    }
}

TEST_F(IconThemeFixture, TheConfiguredThemeComesFromTheToolkitSettings) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied before setenv runs, since the pointer from getenv may no longer be valid
    // afterwards. Later the pointer is only compared with null.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
    // The name is read anew on each call: empty with no settings file, then the one from
    // kdeglobals, and the GTK one as soon as both files exist.
    EXPECT_EQ(configuredIconThemeName(), "");
    write("config/kdeglobals", "[General]\nName=x\n[Icons]\nTheme=breeze\n");
    EXPECT_EQ(configuredIconThemeName(), "breeze");
    write("config/gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita\ngtk-icon-theme-name=Papirus\n");
    EXPECT_EQ(configuredIconThemeName(), "Papirus");
    // Unset and empty are different states, so a variable that was not set before is removed and
    // not set to an empty text.
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
} // namespace wendlo
