/*
 * Draws the switcher and launcher panels into images and checks chosen pixels at positions taken
 * from the view's own geometry. Most tests present through the coordinator, fetch the view from
 * its panel, render it, and then ask the same view where its cards, rows and symbols lie. Geometry
 * belongs to the latest presentation, so it is read again after a change. Text and symbols are
 * judged by how far their lightness stands out from what lies behind them, colours by comparison
 * with a neighbouring card or a known source colour. The icon file test builds its own view and
 * view model, because it needs a workspace that hands out files.
 */
#include "overlay/OverlayTestSupport.h"
#include "overlay/views/OverlayStyle.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/InMemoryNotificationCenter.h"
#include "support/QtTestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wendlo {
namespace {

using testing::makeWindow;
using testing::windowsNumbered;

// Renders through the coordinator and the real Qt panel and views, as the program shows them.
// WENDLO_RENDER_DIR, when set, keeps each render as a PNG to look at.
struct RenderFixture : ::testing::Test {
    // The Qt application has to exist before the panel's widgets do, so it comes first. The frame
    // callback captures this and reads the screen list at each call, so the list must keep at
    // least one screen.
    RenderFixture() {
        testing::qtTestApplication();
        screens->listed = {testing::screenOf(Rect::make(0, 0, 1512, 982), 37)};
        screens->main = screens->listed.front();
        // The pointer lies inside the one listed screen, so the screen under the pointer and the
        // main screen are the same.
        screens->pointer = {700, 400};
        coordinator = std::make_shared<SwitcherOverlayCoordinator>(
            capture, preferences, screens, screens,
            qtOverlayPanelFactory(nullptr, [this] { return screens->listed.front().frame; }));
    }

    // Dereferenced without a check, so the coordinator's panel must hold a switcher view when this
    // is called.
    SwitcherOverlayView& view() const { return *switcherOverlayViewOf(coordinator->panel()); }

    // The name becomes the file name of the PNG. The result of saving is not looked at, so a
    // directory that cannot be written does not fail a test.
    QImage render(const char* name) const {
        QImage image = view().renderImage();
        if (const char* directory = std::getenv("WENDLO_RENDER_DIR")) {
            image.save(QDir(directory).filePath(QString(name) + ".png"));
        }
        return image;
    }

    // at() throws for an index past the last card instead of reading beyond the list. The result
    // refers into the geometry passed in, which must live as long as the reference is used.
    const WindowCardGeometry& card(const SwitcherOverlayGeometry& geometry, std::size_t index) const {
        return geometry.cards.at(index);
    }

    // Points of the geometry serve directly as pixel positions, with fractions cut off: a
    // mid-height of 98.5 reads row 98.
    static QColor pixel(const QImage& image, double x, double y) { return image.pixelColor(int(x), int(y)); }

    // Whether any pixel of the band is noticeably lighter than the panel's material (text is drawn).
    static bool hasInk(const QImage& image, const Rect& band) {
        // Lightness runs from 0 to 255, and a pixel counts from 41 above the material. Darker
        // pixels are not noticed, so this finds light ink on a darker panel. The far edges are
        // excluded: a band 24 wide scans 24 columns, and an empty band gives false.
        const int material = OverlayStyle::colour(OverlayStyle::Colour::regularMaterial).lightness();
        for (int y = int(band.minY()); y < int(band.maxY()); ++y) {
            for (int x = int(band.minX()); x < int(band.maxX()); ++x) {
                if (image.pixelColor(x, y).lightness() > material + 40) {
                    return true;
                }
            }
        }
        return false;
    }

    std::shared_ptr<testing::PendingThumbnailCapture> capture =
        std::make_shared<testing::PendingThumbnailCapture>();
    std::shared_ptr<testing::FakePreferencesProvider> preferences =
        std::make_shared<testing::FakePreferencesProvider>();
    std::shared_ptr<testing::FakeScreens> screens = std::make_shared<testing::FakeScreens>();
    // Declared last, so it is destroyed first, while the fakes and the screen list its panel's
    // callback reads are still there.
    std::shared_ptr<SwitcherOverlayCoordinator> coordinator;
};

TEST_F(RenderFixture, TheSelectedCardIsFilledAndStrokedInTheAccentColourAndNoOtherIs) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 1);
    const QImage image = render("selected-card");
    // Pixel positions below depend on the layout, so a wrong size ends the test here.
    ASSERT_EQ(image.size(), QSize(664, 197));
    const SwitcherOverlayGeometry geometry = view().geometry();
    const Rect selected = card(geometry, 1).card;
    const QColor accent = OverlayStyle::colour(OverlayStyle::Colour::accent);

    // On the stroke, 1 point inside the left edge at mid-height: the accent itself.
    const QColor stroke = pixel(image, selected.minX() + 1, selected.midY());
    EXPECT_NEAR(stroke.red(), accent.red(), 12);
    EXPECT_NEAR(stroke.blue(), accent.blue(), 12);
    // Inside, between the preview and the edge: the material tinted by 28 % accent.
    const QColor fill = pixel(image, selected.minX() + 6, selected.midY());
    // Card 0 is read at the same inset and the same height as the selected card, so what differs
    // between the two pixels is the selection.
    const QColor plain = pixel(image, card(geometry, 0).card.minX() + 6, selected.midY());
    // A 28 % tint moves blue by 0.28 times the distance between accent and material, so a rise
    // above 40 needs an accent about 143 bluer than the material. Red has to fall, which a mere
    // lightening would not do.
    EXPECT_GT(fill.blue(), plain.blue() + 40);
    EXPECT_LT(fill.red(), plain.red());
    EXPECT_EQ(plain.rgba(), pixel(image, card(geometry, 2).card.minX() + 6, selected.midY()).rgba());
}

TEST_F(RenderFixture, ASelectionPastTheEndHighlightsNothing) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 0);
    coordinator->updateSelection(0);
    const QImage first = render("selection-first");
    // Out of range only from outside the coordinator's clamping: the view model itself.
    const_cast<SwitcherOverlayViewModel&>(coordinator->viewModel()).setSelectedIndex(3);
    // Index 3 is one past the last of three cards, numbered 0 to 2.
    const QImage none = render("selection-none");
    const SwitcherOverlayGeometry geometry = view().geometry();
    for (std::size_t index = 0; index < 3; ++index) {
        const Rect edge = card(geometry, index).card;
        // One point inside the left edge is where the stroke of a selected card would be. It must
        // equal the panel at x = 10 at the same height.
        EXPECT_EQ(pixel(none, edge.minX() + 1, edge.midY()).rgba(), pixel(none, 10, edge.midY()).rgba())
            << index;
    }
    // Shows that the comparison above can fail: the same spot on card 0 does change colour when
    // that card is selected.
    EXPECT_NE(pixel(first, card(geometry, 0).card.minX() + 1, card(geometry, 0).card.midY()).rgba(),
              pixel(none, card(geometry, 0).card.minX() + 1, card(geometry, 0).card.midY()).rgba());
}

TEST_F(RenderFixture, AMinimisedCardsPreviewIsDimmedToFiftyFivePerCent) {
    // Two windows of the same application, the second minimised: the same icon at two opacities.
    coordinator->presentSwitcher(shareSwitchableWindows({makeWindow(1, 10, "Notes", "Open"),
                                                         makeWindow(2, 10, "Notes", "Hidden", true)}),
                                 5);
    const QImage image = render("minimised-card");
    const SwitcherOverlayGeometry geometry = view().geometry();
    const Rect shown = card(geometry, 0).preview;
    const Rect dimmed = card(geometry, 1).preview;
    // Read just beside the dimmed preview, because this is the colour the faded symbol is blended
    // with.
    const QColor background = pixel(image, dimmed.minX() - 5, dimmed.midY());
    // The "macwindow" outline: its brightest pixel on the plain card, and the same spot dimmed.
    QPoint brightest;
    // Starts below any lightness, so the first pixel is taken. Of equally light pixels the first
    // one in row order is kept.
    int lightest = -1;
    for (int y = int(shown.minY()); y < int(shown.maxY()); ++y) {
        for (int x = int(shown.minX()); x < int(shown.maxX()); ++x) {
            if (image.pixelColor(x, y).lightness() > lightest) {
                lightest = image.pixelColor(x, y).lightness();
                brightest = QPoint(x, y);
            }
        }
    }
    // Without a clearly visible outline the 55 % check would prove nothing, since both cards would
    // show mere background. The outcome is kept and expected at the end.
    const bool compared = lightest > background.lightness() + 60;
    // The offset from the preview's corner is carried over: a pixel 10 right of and 5 below the
    // first corner is looked up 10 right of and 5 below the second. This relies on both previews
    // drawing the same symbol at the same size.
    const QColor faded = image.pixelColor(int(dimmed.minX()) + (brightest.x() - int(shown.minX())),
                                          int(dimmed.minY()) + (brightest.y() - int(shown.minY())));
    // With a background of 50 and an outline of 150, 55 % opacity gives 50 + 0.55 * 100 = 105, and
    // 99 to 111 would pass.
    const double expected = background.lightness() + 0.55 * (lightest - background.lightness());
    EXPECT_NEAR(faded.lightness(), expected, 6);
    EXPECT_TRUE(compared);
}

TEST_F(RenderFixture, TheEmptyStatesSayWhatIsMissing) {
    coordinator->presentSwitcher({}, 0);
    const QImage windows = render("no-windows");
    // The text is optional in the geometry, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(view().geometry().noWindowsText);
    EXPECT_TRUE(hasInk(windows, view().geometry().noWindowsText->frame));

    // The launcher is presented without dismissing the switcher first, so it takes the place of
    // the empty grid. A query with no items under it leads to the no-matches state.
    coordinator->presentLauncher({"Windows", "Search windows", "zzz", {}, 0});
    const QImage launcher = render("no-matches");
    ASSERT_EQ(launcher.size(), QSize(640, 160));
    const LauncherListGeometry geometry = *view().geometry().launcher;
    ASSERT_TRUE(geometry.noMatches);
    EXPECT_TRUE(hasInk(launcher, geometry.noMatchesText.frame));
    EXPECT_TRUE(hasInk(launcher, geometry.noMatchesSymbol));
}

TEST_F(RenderFixture, OnlyTheSelectedRowCarriesTheReturnSymbolAndALongQueryKeepsItsEnd) {
    LauncherOverlayPresentation presentation{
        "Windows",
        "Search windows",
        "a very long query that keeps going and going until the field ends "
        "with the part the person just typed",
        {},
        1};
    // The rows are added before presenting, so that the selected index 1 set above names the
    // middle one of three.
    for (int index = 0; index < 3; ++index) {
        presentation.items.push_back(
            {"id" + std::to_string(index), "Window " + std::to_string(index), "Safari", nullptr});
    }
    coordinator->presentLauncher(presentation);
    const QImage image = render("launcher-rows");
    const LauncherListGeometry geometry = *view().geometry().launcher;
    // A square of 24 points that starts 30 before the row's right end and so stops 6 short of it,
    // where a return symbol would stand. For a row ending at 620 it covers 590 to 614.
    const Rect trailing0 =
        Rect::make(geometry.rows[0].row.maxX() - 30, geometry.rows[0].row.minY() + 8, 24, 24);
    const Rect trailing2 =
        Rect::make(geometry.rows[2].row.maxX() - 30, geometry.rows[2].row.minY() + 8, 24, 24);
    ASSERT_TRUE(geometry.rows[1].returnSymbol);
    EXPECT_FALSE(hasInk(image, trailing0));
    EXPECT_FALSE(hasInk(image, trailing2));
    // On the selection background the symbol is lighter than the row around it.
    const QColor row = pixel(image, geometry.rows[1].row.maxX() - 40, geometry.rows[1].row.midY());
    // hasInk() compares with the panel's material, which does not fit a selected row with its own
    // background. The reference here is the row's colour 40 points from its right end, clear of
    // the symbol.
    bool symbolDrawn = false;
    const Rect symbol = *geometry.rows[1].returnSymbol;
    for (int y = int(symbol.minY()); y < int(symbol.maxY()); ++y) {
        for (int x = int(symbol.minX()); x < int(symbol.maxX()); ++x) {
            symbolDrawn = symbolDrawn || image.pixelColor(x, y).lightness() > row.lightness() + 30;
        }
    }
    EXPECT_TRUE(symbolDrawn);

    // The query's head is cut: its end ("typed") is the last thing before the caret, drawn up to it.
    ASSERT_TRUE(geometry.query);
    // The band runs from 12 to 2 points before the caret, so the caret itself cannot count as ink.
    // The second band, at the field's left edge, shows that the cut query still fills the field
    // from its start.
    EXPECT_TRUE(hasInk(image, Rect::make(geometry.caret.minX() - 12, geometry.header.minY() + 12, 10, 20)));
    EXPECT_TRUE(hasInk(image, Rect::make(geometry.query->frame.minX(), geometry.header.minY() + 12, 10, 20)));
}

TEST_F(RenderFixture, ThumbnailsArePaintedScaledOnceAtArrival) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 0);
    // The answer comes after presenting, when the request for window 2 has been made. The colour
    // is strong and even, so scaling cannot change the centre much.
    capture->answer(2, testing::solidImage({320, 200}, 250, 20, 20));
    const QImage image = render("thumbnail");
    // Copied rather than referenced, so the card stays valid whatever becomes of the geometry it
    // was taken from.
    const WindowCardGeometry thumbnailCard = card(view().geometry(), 1);
    ASSERT_TRUE(thumbnailCard.hasThumbnail);
    const QColor centre = pixel(image, thumbnailCard.preview.midX(), thumbnailCard.preview.midY());
    EXPECT_GT(centre.red(), 240);
    EXPECT_LT(centre.green(), 30);
    ASSERT_TRUE(thumbnailCard.badge);
}

TEST_F(RenderFixture, ControlCharactersInTitlesAreDrawnAsSpacesOrNotAtAll) {
    // Each row pairs a title with the line to be shown. Characters are replaced one for one, so
    // the closing carriage return and line feed leave two spaces. In the second row U+0085 counts
    // as a line break and becomes a space, while 0x01, 0x07, 0x7f and U+009b vanish.
    const struct {
        const char* name;
        std::string title;
        std::string shown;
    } rows[] = {
        {"line breaks and tabs become spaces", "build\nlog\tdone\r\n", "build log done  "},
        {"other controls are left out", std::string("be\x01ll\x07 \x7f") + "\u0085x\u009b", "bell  x"},
        {"line and paragraph separators", "one\u2028two\u2029", "one two "},
        {"nothing to change", "Résumé — draft", "Résumé — draft"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(OverlayStyle::displayedLine(row.title).toStdString(), row.shown) << row.name;
    }

    // Drawn, a title with controls looks exactly as the title with spaces does: no boxes.
    coordinator->presentSwitcher(shareSwitchableWindows({makeWindow(1, 10, "Term", "make\x1b[0m\tall\x01")}),
                                 0);
    // The escape character and 0x01 are dropped, the tab becomes a space and the printable "[0m"
    // stays, which gives "make[0m all". Window, application and selection are the same in both
    // presentations, so whole images can be compared.
    const QImage controls = render("control-characters");
    coordinator->presentSwitcher(shareSwitchableWindows({makeWindow(1, 10, "Term", "make[0m all")}), 0);
    const QImage plain = view().renderImage();
    EXPECT_EQ(controls, plain);
    // Rules out that the two images agree merely because neither shows a title.
    EXPECT_TRUE(hasInk(controls, card(view().geometry(), 0).title.frame));
}

TEST_F(RenderFixture, AMinimisedCardsSymbolHasTheHoverHelpMinimized) {
    coordinator->presentSwitcher(shareSwitchableWindows({makeWindow(1, 10, "Notes", "Open"),
                                                         makeWindow(2, 10, "Notes", "Hidden", true)}),
                                 0);
    const SwitcherOverlayGeometry geometry = view().geometry();
    ASSERT_TRUE(card(geometry, 1).minimizedSymbol);
    const Rect symbol = *card(geometry, 1).minimizedSymbol;
    const QPointF onSymbol(symbol.midX(), symbol.midY());
    EXPECT_EQ(view().hoverHelp(onSymbol), "Minimized");
    // The same height as the symbol but over the title: help belongs to the symbol's area, not to
    // the whole line. The card that is not minimised has none in its title line either.
    EXPECT_EQ(view().hoverHelp(QPointF(card(geometry, 1).title.frame.midX(), symbol.midY())), std::nullopt);
    EXPECT_EQ(view().hoverHelp(QPointF(card(geometry, 0).titleLine.midX(), symbol.midY())), std::nullopt);

    // As the toolkit asks when the pointer rests there, though the panel is never the active window.
    QHelpEvent help(QEvent::ToolTip, onSymbol.toPoint(), view().mapToGlobal(onSymbol.toPoint()));
    // sendEvent() delivers before it returns, so the tooltip's text can be read on the next line.
    QCoreApplication::sendEvent(&view(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Minimized"));
    // The tooltip is shared by the whole application and would otherwise stay up for later tests.
    QToolTip::hideText();
}

TEST_F(RenderFixture, AGridBeyondTheScreenShowsAChevronWhereMoreCardsLie) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(100)), 0);
    const QImage top = render("tall-grid-top");
    ASSERT_EQ(top.size(), QSize(1300, 704));
    SwitcherOverlayGeometry geometry = view().geometry();
    ASSERT_TRUE(geometry.moreCardsBelow);
    EXPECT_FALSE(geometry.moreCardsAbove);
    EXPECT_TRUE(hasInk(top, *geometry.moreCardsBelow));
    // A small square near the top edge, in line with the lower chevron: nothing is drawn there
    // while the grid stands at its start.
    EXPECT_FALSE(hasInk(top, Rect::make(geometry.moreCardsBelow->minX(), 4, 12, 12)));

    coordinator->updateSelection(99);
    const QImage end = render("tall-grid-end");
    // The earlier copy still describes the top of the grid. Selecting the last card has moved it
    // to the end, so the chevrons change places.
    geometry = view().geometry();
    ASSERT_TRUE(geometry.moreCardsAbove);
    EXPECT_FALSE(geometry.moreCardsBelow);
    EXPECT_TRUE(hasInk(end, *geometry.moreCardsAbove));
    EXPECT_EQ(geometry.cards.back().windowIndex, 99u);
    EXPECT_TRUE(geometry.cards.back().isSelected);
}

// Windows 1 and 2 carry icons of their own: an SVG file and a file that is no picture.
class FileIconWorkspace final : public Workspace {
public:
    explicit FileIconWorkspace(std::string folder) : folder_(std::move(folder)) {}
    std::vector<RunningApplication> runningApplications() const override { return {}; }
    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    std::optional<RunningApplication> runningApplication(ProcessIdentifier) const override {
        return std::nullopt;
    }
    bool activateApplication(ProcessIdentifier, std::uint32_t) override { return false; }
    NotificationCenter& notificationCenter() override { return center_; }
    void openApplication(const std::string&, std::function<void(Expected<void>)>) override {}
    ImageReference iconForFile(const std::string&) const override { return nullptr; }
    // Notes the size asked for and answers by window: 1 gets the SVG, 2 the unreadable file, any
    // other none. The method is const, hence the mutable list.
    ImageReference windowIcon(WindowIdentifier window, int pixelSide) const override {
        sides.push_back(pixelSide);
        return window == 1 ? svg_ : window == 2 ? broken_ : nullptr;
    }
    mutable std::vector<int> sides;

private:
    // The image carries a path and a nominal size but no pixels, so whoever draws it has to read
    // the file.
    static ImageReference file(std::string path) {
        auto image = std::make_shared<Image>();
        image->size = {48, 48};
        image->filePath = std::move(path);
        return image;
    }
    // Must stay above the two images: members are initialised in order of declaration, and their
    // paths are built from this folder.
    std::string folder_;
    ImageReference svg_ = file(folder_ + "/icon.svg");
    ImageReference broken_ = file(folder_ + "/broken.png");
    InMemoryNotificationCenter center_;
};

TEST(OverlayFileIcons, AnIconFileIsDrawnAtTheCardsSizeAndOneThatCannotBeReadGivesTheSymbol) {
    testing::qtTestApplication();
    auto log = std::make_shared<RecordingLogSink>();
    ScopedLogSink logScope{log};
    // The process number keeps test processes that run side by side out of each other's folder.
    const QString folder = QDir::temp().filePath(QStringLiteral("wendlo-file-icons-%1").arg(::getpid()));
    QDir().mkpath(folder);
    {
        // The block ends before the view is made: leaving it closes both files, which writes their
        // content to disk.
        QFile svg(folder + "/icon.svg");
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
                  "<rect width='48' height='48' fill='#ff8000'/></svg>");
        QFile broken(folder + "/broken.png");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    auto workspace = std::make_shared<FileIconWorkspace>(folder.toStdString());
    auto viewModel = std::make_shared<SwitcherOverlayViewModel>();
    viewModel->setThumbnailsEnabled(false);
    viewModel->setWindows(shareSwitchableWindows(windowsNumbered(2)));
    // Nothing is selected, so no accent tint can reach the saturation check on the second card.
    viewModel->setSelectedIndex(-1);
    viewModel->setColumnCount(2);
    SwitcherOverlayView view(viewModel, workspace);
    const Size size = switcherPanelLayout(2, SwitcherCardSize::medium, std::nullopt).panelSize;
    // No panel lays this view out, so the test gives it its size and visible area itself.
    view.setPanelGeometry(size, Rect{{0, 0}, size});
    const QImage image = view.renderImage();
    view.renderImage(); // read once, not at every drawing
    const SwitcherOverlayGeometry geometry = view.geometry();

    EXPECT_THAT(workspace->sides, ::testing::Each(85)) << "asked for the size the card draws";
    const QColor drawn =
        image.pixelColor(int(geometry.cards[0].preview.midX()), int(geometry.cards[0].preview.midY()));
    EXPECT_EQ(drawn.rgb(), QColor(0xff, 0x80, 0x00).rgb());
    // The window symbol: grey, nothing coloured.
    bool grey = false;
    // Each pixel must be nearly colourless, and at least one lighter than 120, so an empty preview
    // does not pass for the grey symbol.
    const Rect symbol = geometry.cards[1].preview;
    for (int y = int(symbol.minY()); y < int(symbol.maxY()); ++y) {
        for (int x = int(symbol.minX()); x < int(symbol.maxX()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            EXPECT_LT(pixel.saturation(), 60);
            grey = grey || pixel.lightness() > 120;
        }
    }
    EXPECT_TRUE(grey);
    const std::string line = "icon file " + (folder + "/broken.png").toStdString() + " could not be read";
    // Two renderings but one record: a file that could not be read is not tried again at the next
    // drawing.
    EXPECT_EQ(std::count_if(log->records().begin(), log->records().end(),
                            [&](const LogRecord& record) { return record.text == line; }),
              1);
    EXPECT_TRUE(log->contains(LogCategory::overlay, LogLevel::error, line));
    QDir(folder).removeRecursively();
}

// The dismissal in between makes the second presentation start afresh, so equal images show that
// nothing of the first one lingers in the drawing.
TEST_F(RenderFixture, RendersAreTheSameFromRunToRun) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(4)), 2);
    const QImage first = render("repeat");
    coordinator->dismiss();
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(4)), 2);
    EXPECT_EQ(first, view().renderImage());
}

} // namespace
} // namespace wendlo
