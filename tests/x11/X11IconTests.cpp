/*
 * Follows an application's icon from its source to the pixels drawn on a switcher card or a
 * launcher row. The sources are a window's own icon property, an icon theme named by a settings
 * manager or a settings file, and the icon line of a desktop entry. Test icons are plain squares
 * of one colour, so the pixel at the centre tells which source or size was picked. The first tests
 * work on values in memory; the later ones need the X server, and X11IconTest also points the
 * environment at a private data folder before the platform is set up.
 */
#include "X11EngineTest.h"
#include "launcher/InstalledApplicationLauncherMode.h"
#include "overlay/SwitcherOverlayCardMetrics.h"
#include "overlay/SwitcherOverlayViewModel.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/x11/X11ThemeIcons.h"
#include "platform/x11/X11WindowIcons.h"
#include "support/FakeSwitcherServices.h"

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace wendlo {
namespace {

namespace fs = std::filesystem;
using testing::X11TestDesktop;

// Red, green and blue without alpha. iconValue adds full alpha, and the comparisons look at the
// three colours only.
constexpr std::uint32_t red = 0xff0000, green = 0x00c000, blue = 0x0050ff, orange = 0xff8000,
                        yellow = 0xffe000;

// Builds a window icon property: for each image its width, its height, then the pixels as alpha,
// red, green and blue in one 32-bit number. {16, red} becomes 16, 16 and 256 times 0xffff0000, 258
// numbers in all.
std::vector<std::uint32_t> iconValue(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> images) {
    std::vector<std::uint32_t> value;
    for (const auto& [side, colour] : images) {
        value.push_back(side);
        value.push_back(side);
        value.insert(value.end(), std::size_t(side) * side, 0xff000000u | colour);
    }
    return value;
}

// Takes the rows as packed, four bytes to a pixel. In a 22 by 22 image the centre is pixel 11 * 22
// + 11 = 253, at byte 1012. Alpha is left out, so the result compares directly with the colours
// above.
std::uint32_t centreColour(const Image& image) {
    const std::size_t offset = (std::size_t(image.pixelHeight / 2) * std::size_t(image.pixelWidth) +
                                std::size_t(image.pixelWidth / 2)) *
                               4;
    return std::uint32_t(image.rgbaPixels[offset]) << 16 | std::uint32_t(image.rgbaPixels[offset + 1]) << 8 |
           image.rgbaPixels[offset + 2];
}

TEST(X11WindowIconImages, TheImageNearestTheSizeAskedIsScaledToIt) {
    // Each size has its own colour. The result always has the side asked for, so only the colour
    // shows which image it was scaled from.
    const std::vector<std::uint32_t> three = iconValue({{16, red}, {48, green}, {128, blue}});
    const struct {
        const char* name;
        int side;
        std::uint32_t colour;
    } rows[] = {
        {"the smallest at least as large", 22, green},
        {"exactly one of its sizes", 48, green},
        {"between two: the larger", 100, blue},
        {"larger than every one: the largest", 300, blue},
        {"small", 8, red},
    };
    for (const auto& row : rows) {
        const ImageReference image = X11WindowIcons::imageNearest(three, row.side);
        ASSERT_TRUE(image) << row.name;
        EXPECT_EQ(image->pixelWidth, row.side) << row.name;
        EXPECT_EQ(image->pixelHeight, row.side) << row.name;
        EXPECT_EQ(image->rgbaPixels.size(), std::size_t(row.side) * std::size_t(row.side) * 4) << row.name;
        EXPECT_EQ(centreColour(*image), row.colour) << row.name;
    }

    // A value cut short keeps the images before the cut; nothing well-formed is no image.
    std::vector<std::uint32_t> cut = iconValue({{16, red}});
    // Announces 64 by 64, 4096 pixels, but brings one. Although it would fit the size asked
    // exactly, it must be ignored and the red 16-pixel image enlarged.
    cut.insert(cut.end(), {64, 64, 0xff00ff00u});
    EXPECT_EQ(centreColour(*X11WindowIcons::imageNearest(cut, 64)), red);
    EXPECT_FALSE(X11WindowIcons::imageNearest({0, 0}, 32));
    // A width of 70000 with a single pixel behind it: the size in the value must not be believed
    // without the data.
    EXPECT_FALSE(X11WindowIcons::imageNearest({70000, 1, 0}, 32));
    EXPECT_FALSE(X11WindowIcons::imageNearest({}, 32));
}

// An XSETTINGS value as a settings manager writes it: an integer, a colour and strings.
std::vector<std::uint8_t> xsettings(bool bigEndian, const std::string& themeName) {
    std::vector<std::uint8_t> bytes;
    // Writes the low `width` bytes of a number in the chosen order: 42 in four bytes is 0, 0, 0,
    // 42 big-endian and 42, 0, 0, 0 otherwise.
    const auto card = [&](std::uint32_t value, int width) {
        for (int index = 0; index < width; ++index) {
            const int shift = bigEndian ? 8 * (width - 1 - index) : 8 * index;
            bytes.push_back(std::uint8_t(value >> shift));
        }
    };
    // Pads with zeros to a multiple of four: the 13 bytes of "Net/ThemeName" take 16. The rounding
    // uses the size of the whole buffer, which works because the text starts on such a boundary
    // wherever this is called.
    const auto text = [&](const std::string& value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    };
    const auto header = [&](std::uint8_t type, const std::string& name) {
        bytes.push_back(type);
        bytes.push_back(0);
        // The length without the padding; a reader has to round it up itself to find what follows.
        card(std::uint32_t(name.size()), 2);
        text(name);
        card(7, 4); // last-change serial
    };
    // The first byte tells the reader the byte order of all the numbers after it, and three unused
    // bytes fill up the four.
    bytes.push_back(bigEndian ? 1 : 0);
    bytes.insert(bytes.end(), 3, 0);
    card(42, 4); // serial
    // The number of settings. It must agree with the calls of header() below.
    card(4, 4);
    header(0, "Net/DoubleClickTime");
    card(400, 4);
    // An integer of 4 bytes and a colour of 8 stand before the strings, so a reader that gets the
    // size of either wrong never finds the names behind them.
    header(2, "Gtk/Colour");
    // Four channels of 16 bits. All the bytes are equal, so the value is the same in both byte
    // orders.
    bytes.insert(bytes.end(), 8, 0x7f);
    header(1, "Net/ThemeName");
    card(7, 4);
    text("Adwaita");
    header(1, "Net/IconThemeName");
    card(std::uint32_t(themeName.size()), 4);
    text(themeName);
    return bytes;
}

TEST(XSettings, TheIconThemeNameIsReadInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        const std::vector<std::uint8_t> settings = xsettings(bigEndian, "Papirus-Dark");
        EXPECT_EQ(xsettingsString(settings, "Net/IconThemeName"), "Papirus-Dark") << bigEndian;
        EXPECT_EQ(xsettingsString(settings, "Net/ThemeName"), "Adwaita") << bigEndian;
        EXPECT_EQ(xsettingsString(settings, "Net/DoubleClickTime"), std::nullopt) << "not a string";
        EXPECT_EQ(xsettingsString(settings, "Net/CursorThemeName"), std::nullopt) << "not there";
        // Cut anywhere inside the last setting: never read past the end.
        for (std::size_t length = 0; length < settings.size(); ++length) {
            // The cuts run from nothing at all to one byte short. "Papirus-Dark" has 12 bytes and
            // needs no padding, so the longest cut takes the last letter of the name, and the
            // result must then be no name, not a shortened one.
            const std::vector<std::uint8_t> cut(settings.begin(), settings.begin() + std::ptrdiff_t(length));
            const auto name = xsettingsString(cut, "Net/IconThemeName");
            EXPECT_TRUE(!name || *name == "Papirus-Dark") << length;
        }
    }
}

class X11SettingsTest : public testing::X11EngineTest {};

// A settings manager owns the screen's XSETTINGS selection: its icon theme is the one looked in.
TEST_F(X11SettingsTest, TheIconThemeIsTheOneTheSettingsManagerAnnounces) {
    xcb_connection_t* connection = desktop->connection();
    const xcb_window_t manager = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, manager, desktop->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // A name that no installed theme is likely to have, so it can only come from this property.
    const std::vector<std::uint8_t> settings = xsettings(false, "FromTheSettingsManager");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, manager, desktop->atom("_XSETTINGS_SETTINGS"),
                        desktop->atom("_XSETTINGS_SETTINGS"), 8, std::uint32_t(settings.size()),
                        settings.data());
    xcb_set_selection_owner(connection, manager, desktop->atom("_XSETTINGS_S0"), XCB_CURRENT_TIME);
    // The reply proves that the server has handled the requests before it. The theme is read over
    // another connection, and without this wait that read could come first.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    // A new X11ThemeIcons is made for each check, so neither depends on an existing one noticing
    // the change.
    EXPECT_EQ(X11ThemeIcons(platform->session->connection()).themeName(), "FromTheSettingsManager");
    // Destroying the window also ends its ownership of the selection, which is how the manager
    // disappears here.
    xcb_destroy_window(connection, manager);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    EXPECT_NE(X11ThemeIcons(platform->session->connection()).themeName(), "FromTheSettingsManager")
        << "without a manager, the toolkit's settings files";
}

// A private data folder: an icon theme "WendloTest" chosen in the toolkit's settings, with an SVG
// icon, and three desktop entries (a themed icon, an absolute PNG path, no icon at all).
class X11IconTest : public testing::X11EngineTest {
protected:
    void SetUp() override {
        // The process number keeps test runs at the same time apart; whatever an earlier process
        // with that number left is removed first.
        root = fs::temp_directory_path() / ("wendlo-icons-" + std::to_string(::getpid()));
        fs::remove_all(root);
        write("share/icons/WendloTest/index.theme",
              "[Icon Theme]\nName=WendloTest\nDirectories=scalable/apps\n"
              "[scalable/apps]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n");
        // The fill is the colour `blue` written out. The two must change together.
        write("share/icons/WendloTest/scalable/apps/wendlo-test-viewer.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
              "<rect width='48' height='48' fill='#0050ff'/></svg>");
        QImage png(32, 32, QImage::Format_RGB32);
        png.fill(QColor::fromRgb(orange));
        // QImage::save creates no folders, unlike write(), so this one must exist first.
        fs::create_directories(root / "pixmaps");
        png.save(QString::fromStdString((root / "pixmaps" / "plain.png").string()));
        // StartupWMClass is what ties this entry to the client started with the class
        // "ThemedClass". It has both a generic name and a comment, to show which of them the
        // launcher prefers.
        write("share/applications/wendlo-test-viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Icon Test Viewer\nGenericName=Test Viewer\n"
              "Comment=Not shown: the generic name is\nExec=false\nIcon=wendlo-test-viewer\n"
              "StartupWMClass=ThemedClass\n");
        write("share/applications/wendlo-test-pixmap.desktop",
              "[Desktop Entry]\nType=Application\nName=Icon Test Pixmap\nComment=Shows a pixmap\nExec=false\n"
              "Icon=" +
                  (root / "pixmaps" / "plain.png").string() + "\n");
        write("share/applications/wendlo-test-bare.desktop",
              "[Desktop Entry]\nType=Application\nName=Icon Test Bare\nExec=false\n");
        write("config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=WendloTest\n");
        // The desktop (and its window manager) starts in the environment of everyone else.
        std::string whyNot;
        X11TestDesktop::shared(whyNot);
        for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept apart from an empty one, so that TearDown can unset it
            // again.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "nothing").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        // Comes after the environment is changed, so that what it sets up finds the private
        // folders. XDG_DATA_HOME names a folder that is never created, which keeps the user's own
        // entries out.
        X11EngineTest::SetUp();
    }
    // Undoes SetUp backwards: the platform goes while its files and environment are still there,
    // then the variables are restored, then the folder is removed.
    void TearDown() override {
        X11EngineTest::TearDown();
        for (const auto& [name, value] : saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        fs::remove_all(root);
    }
    // Takes a path relative to `root` and creates the folders above the file.
    void write(const std::string& path, const std::string& text) const {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }

    // The view's own render of `viewModel`.
    QImage render(SwitcherOverlayView& view, Size size, const char* name) {
        // The panel fills the whole view, so the rectangles of the view's geometry can be used
        // directly on the image. The size has to be set before rendering, and the geometry is read
        // only after that.
        view.setPanelGeometry(size, Rect{{0, 0}, size});
        QImage image = view.renderImage();
        // With this variable set the images are also saved for looking at; the checks do not
        // depend on it.
        if (const char* directory = std::getenv("WENDLO_RENDER_DIR")) {
            image.save(QString(directory) + "/" + name + ".png");
        }
        return image;
    }
    // Allows a difference of up to 11 in each channel, for scaling and drawing. Green with 192
    // passes from 181 to 203, while the test colours lie much further apart.
    static bool near(QColor shown, std::uint32_t expected) {
        const QColor wanted = QColor::fromRgb(expected);
        return std::abs(shown.red() - wanted.red()) < 12 && std::abs(shown.green() - wanted.green()) < 12 &&
               std::abs(shown.blue() - wanted.blue()) < 12;
    }
    // Uses view coordinates as pixel positions, which holds only while the image has one pixel per
    // point.
    static QColor at(const QImage& image, const Rect& rect) {
        return image.pixelColor(int(rect.midX()), int(rect.midY()));
    }

    fs::path root;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(X11IconTest, CardsShowTheWindowsOwnIconElseTheThemesElseTheSymbol) {
    // Two sizes in two colours: 128 is the only one large enough for the preview, so a red centre
    // would mean that the small image was enlarged.
    const pid_t own =
        desktop->startClient({"--window", "--title", "Own icon", "--icon", "16:ff0000,128:00c000"});
    const pid_t themed =
        desktop->startClient({"--class", "themed", "ThemedClass", "--window", "--title", "Themed"});
    ASSERT_GT(own, 0);
    ASSERT_GT(themed, 0);
    const xcb_window_t ownWindow = desktop->windowsOf(own).front();
    const xcb_window_t themedWindow = desktop->windowsOf(themed).front();
    ASSERT_TRUE(waitForModel({ownWindow, themedWindow}));
    // The applications are the windows' classes, as the session names them.
    const ProcessIdentifier ownApplication = platform->session->client(ownWindow)->processIdentifier;
    const ProcessIdentifier themedApplication = platform->session->client(themedWindow)->processIdentifier;
    // Waited for separately, since the model having the window does not show that the workspace
    // already knows its application.
    ASSERT_TRUE(
        runUntil([&] { return platform->workspace->runningApplication(themedApplication).has_value(); }));

    auto viewModel = std::make_shared<SwitcherOverlayViewModel>();
    // With thumbnails off the preview area shows the icon, which is what the pixels below are read
    // from.
    viewModel->setThumbnailsEnabled(false);
    viewModel->setWindows(shareSwitchableWindows(
        {testing::makeWindow(ownWindow, ownApplication, "wendlo-test-client", "Own icon"),
         testing::makeWindow(themedWindow, themedApplication, "Icon Test Viewer", "Themed"),
         // openbox gives every window without an icon a stand-in: a window with none at all is one
         // that no client has, of a process that does not run.
         testing::makeWindow(0x7ffffff, 999999, "gone", "No icon")}));
    // No card is selected, so no highlight can add to the pixels counted on the third card.
    viewModel->setSelectedIndex(-1);
    const SwitcherPanelLayout layout = switcherPanelLayout(3, SwitcherCardSize::medium, std::nullopt);
    viewModel->setColumnCount(layout.columnCount);
    SwitcherOverlayView view(viewModel, platform->workspace);
    const QImage cards = render(view, layout.panelSize, "x11-icon-cards");
    const SwitcherOverlayGeometry geometry = view.geometry();
    ASSERT_EQ(geometry.cards.size(), 3u);
    // 85-point previews: the client's 128-pixel image (green), not its 16-pixel one (red).
    EXPECT_TRUE(near(at(cards, geometry.cards[0].preview), green))
        << at(cards, geometry.cards[0].preview).name().toStdString();
    // Only the window manager's stand-in: its desktop entry's icon, from the private theme (an SVG).
    EXPECT_TRUE(near(at(cards, geometry.cards[1].preview), blue))
        << at(cards, geometry.cards[1].preview).name().toStdString();
    // Nothing: the window symbol, grey lines on the material, nothing coloured.
    int grey = 0, coloured = 0;
    const Rect symbolArea = geometry.cards[2].preview;
    for (int y = int(symbolArea.minY()); y < int(symbolArea.maxY()); ++y) {
        for (int x = int(symbolArea.minX()); x < int(symbolArea.maxX()); ++x) {
            const QColor pixel = cards.pixelColor(x, y);
            // The comparison adds 1 or 0. Light pixels whose red and blue differ by less than 16
            // count as grey, and strongly saturated ones as coloured. A plain test colour such as
            // orange has full saturation and would be caught.
            grey += pixel.lightness() > 120 && std::abs(pixel.red() - pixel.blue()) < 16;
            coloured += pixel.saturation() > 80;
        }
    }
    // Asks for well over a few stray pixels, so an empty preview does not pass as the symbol.
    EXPECT_GT(grey, 100);
    EXPECT_EQ(coloured, 0);

    // Another icon set by the client: the card shows it from the next drawing on.
    const std::vector<std::uint32_t> replaced = iconValue({{32, yellow}});
    xcb_change_property(desktop->connection(), XCB_PROP_MODE_REPLACE, ownWindow,
                        desktop->atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, std::uint32_t(replaced.size()),
                        replaced.data());
    xcb_flush(desktop->connection());
    // The change travels through the server to the platform's own connection, so the new icon is
    // polled for at the size the cards use. Rendering straight away could still draw the old one.
    ASSERT_TRUE(runUntil([&] {
        const ImageReference icon = platform->workspace->windowIcon(ownWindow, 85);
        return icon && centreColour(*icon) == yellow;
    }));
    viewModel->setSelectedIndex(0); // a change the view draws
    const QImage changed = render(view, layout.panelSize, "x11-icon-cards-changed");
    // The rectangle from the first render still holds: panel size and number of cards are the
    // same.
    EXPECT_TRUE(near(at(changed, geometry.cards[0].preview), yellow));
}

TEST_F(X11IconTest, TheLauncherShowsTheEntriesIconsAndWhatTheyAre) {
    InstalledApplicationLauncherMode mode(platform->fileManager, platform->workspace, platform->alertSound,
                                          platform->runLoop->clock());
    // Matches all three entries although their names are written with capitals. The indices below
    // rely on the items coming sorted by title: Bare, Pixmap, Viewer.
    std::vector<LauncherItem> items = mode.items("icon test");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "Icon Test Bare");
    // The subtitle is the generic name, else the comment, else nothing; the three entries cover
    // one case each.
    EXPECT_EQ(items[0].subtitle, std::nullopt);
    EXPECT_EQ(items[1].title, "Icon Test Pixmap");
    EXPECT_EQ(items[1].subtitle, "Shows a pixmap");
    EXPECT_EQ(items[2].title, "Icon Test Viewer");
    EXPECT_EQ(items[2].subtitle, "Test Viewer");

    auto viewModel = std::make_shared<SwitcherOverlayViewModel>();
    viewModel->setLauncherPresentation(
        LauncherOverlayPresentation{"Applications", "Search applications", "icon test", items, 0});
    SwitcherOverlayView view(viewModel, platform->workspace);
    const QImage image = render(view, launcherPanelSize(items.size()), "x11-icon-launcher");
    // Has a value only because a launcher presentation was set on the view model before the
    // render.
    const LauncherListGeometry geometry = *view.geometry().launcher;
    ASSERT_EQ(geometry.rows.size(), 3u);
    // This icon is named by an absolute path, so it shows without any theme; the next one is found
    // by name in the private theme.
    EXPECT_TRUE(near(at(image, geometry.rows[1].icon), orange))
        << at(image, geometry.rows[1].icon).name().toStdString();
    EXPECT_TRUE(near(at(image, geometry.rows[2].icon), blue))
        << at(image, geometry.rows[2].icon).name().toStdString();
    // No icon anywhere (not even the generic one in this private folder): the dashed outline, whose
    // centre is the row's own background.
    EXPECT_FALSE(items[0].icon);
    // The row geometry must leave the missing subtitle out rather than hold an empty one.
    ASSERT_TRUE(geometry.rows[0].subtitle == std::nullopt);
    ASSERT_TRUE(geometry.rows[2].subtitle);
    EXPECT_EQ(geometry.rows[2].subtitle->text, "Test Viewer");
}

} // namespace
} // namespace wendlo
