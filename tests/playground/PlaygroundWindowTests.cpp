/*
 * Drives the playground window with Qt events and checks what follows on the simulated desktop
 * behind it: the focused window, the keys held down, the overlay and the painted pixels. The
 * fixture loads a scenario, fixes the window's size and launches a session, so that desktop
 * coordinates map to known pixels. Keys and clicks enter through the window, and results are read
 * from the session. Wall time comes from a number the tests set themselves.
 */
#include "app/playground/PlaygroundSession.h"
#include "app/simulation/Scenario.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/simulated/KeyboardLayout.h"
#include "platform/simulated/SimulatedScreenCapture.h"
#include "support/QtTestApplication.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace wendlo {
namespace {

// The two texts are joined at compile time, so the build must define the macro as a string
// literal.
const std::string defaultScenario = WENDLO_SCENARIOS_DIR "/default.json";

// The default desktop in a playground of 780 × 560: the 1512 × 982 screen drawn at half size,
// centred below the margin.
struct PlaygroundFixture : ::testing::Test {
    // The Qt application has to exist before the session creates its window, as Qt allows no
    // widget without one. The size is set before launch, and the pixel positions in the tests hold
    // for this size only.
    PlaygroundFixture() {
        wendlo::testing::qtTestApplication();
        const Expected<Scenario> loaded = loadScenarioFile(defaultScenario);
        EXPECT_TRUE(loaded) << loaded.failure().message();
        PlaygroundSession::Options options;
        options.timeSource = [this] { return wallClock; };
        session = std::make_unique<PlaygroundSession>(*loaded, options);
        session->window().resize(780, 560);
        session->launch();
    }

    SimulatedDesktop& desktop() { return *session->platform().desktop; }
    PlaygroundWindow& window() { return session->window(); }

    // A desktop without focus gives "(none)", so a comparison fails with a readable text.
    std::string focusedTitle() {
        const auto focused = desktop().focusedWindowIdentifier();
        return focused ? std::string(desktop().window(*focused)->title) : std::string("(none)");
    }
    // Returns the first match in the desktop's window order, or nothing when no window has the
    // title.
    std::optional<WindowIdentifier> windowTitled(const std::string& title) {
        for (const SimulatedWindow* window : desktop().windowsInOrder()) {
            if (window->title == title) {
                return window->windowIdentifier;
            }
        }
        return std::nullopt;
    }
    // Goes from desktop to widget coordinates and cuts off the fraction. With scale 0.5 and
    // offsets 12 and 20.5, the point (1400, 500) becomes (712, 270).
    QPoint widgetPoint(Point desktopPoint) {
        const PlaygroundViewport view = window().viewport();
        return QPoint(static_cast<int>(desktopPoint.x * view.scale + view.offsetX),
                      static_cast<int>(desktopPoint.y * view.scale + view.offsetY));
    }
    // Sends one event with exactly the modifiers and repeat flag given, which allows sequences
    // that QTest would not produce. sendEvent delivers before it returns, so the effect can be
    // checked right away, and it does not take ownership, so the event may live on the stack.
    void sendKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(&window(), &event);
    }
    QImage render() { return window().grab().toImage(); }

    // Declared before the session, whose time source reads it through a captured pointer, so it is
    // destroyed after the session.
    double wallClock = 500.0;
    std::unique_ptr<PlaygroundSession> session;
};

// Sums the differences of the three colour channels, from 0 for equal colours to 765 for black
// against white. Alpha is ignored.
int distance(QColor left, QColor right) {
    return std::abs(left.red() - right.red()) + std::abs(left.green() - right.green()) +
           std::abs(left.blue() - right.blue());
}

TEST_F(PlaygroundFixture, FitsTheScreensIntoTheWindowAndPutsMinimisedWindowsInTheDock) {
    const PlaygroundViewport view = window().viewport();
    // The width decides: (780 - 24) / 1512 is 0.5, while the height would allow a little more,
    // (560 - 24 - 28) / 982.
    EXPECT_DOUBLE_EQ(view.scale, 0.5);
    EXPECT_DOUBLE_EQ(view.offsetX, PlaygroundWindow::margin);
    // The screen is 982 × 0.5 = 491 high, which leaves 17 of the height; half of it, 8.5, goes
    // above the screen.
    EXPECT_DOUBLE_EQ(view.offsetY, PlaygroundWindow::margin + (560 - 2 * 12 - 28 - 491) / 2.0);
    EXPECT_EQ(window().desktopBounds(), Rect::make(0, 0, 1512, 982));

    const auto tiles = window().dockTiles();
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].windowIdentifier, windowTitled("Flight status"));
    // The single tile is centred on the screen's middle at 756, so it spans 708 to 804, and its
    // lower edge ends 10 above the bottom of the screen.
    EXPECT_EQ(tiles[0].frame, Rect::make(756 - 48, 982 - 60 - 10, 96, 60));
}

TEST(PlaygroundViewportTest, CentresTheDesktopAlongTheAxisWithRoomToSpare) {
    const auto wide = PlaygroundViewport::fitting(Rect::make(0, 0, 2000, 1000), QRectF(10, 10, 400, 400));
    // The smaller ratio wins: 400 / 2000 is 0.2 and 400 / 1000 would be 0.4. The desktop is then
    // 200 high, and half of the 200 left over moves it down.
    EXPECT_DOUBLE_EQ(wide.scale, 0.2);
    EXPECT_DOUBLE_EQ(wide.offsetX, 10);
    EXPECT_DOUBLE_EQ(wide.offsetY, 10 + (400 - 200) / 2.0);
    // A screen left of the primary one has negative coordinates.
    const auto twoScreens =
        PlaygroundViewport::fitting(Rect::make(-1000, 0, 2000, 1000), QRectF(0, 0, 200, 100));
    // At this scale the left edge of -1000 lies at -100, so the offset must be 100 to bring it to
    // 0. Going back, the widget position 150 gives (150 - 100) / 0.1 = 500.
    EXPECT_DOUBLE_EQ(twoScreens.scale, 0.1);
    EXPECT_EQ(twoScreens.toWidget(Rect::make(-1000, 0, 1000, 1000)), QRectF(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(twoScreens.toDesktop(QPointF(150, 50)).x, 500);
    EXPECT_DOUBLE_EQ(twoScreens.toDesktop(QPointF(150, 50)).y, 500);
}

TEST_F(PlaygroundFixture, PaintsTheDesktopWithTheFocusedWindowOutlined) {
    const QImage image = render();
    image.save(QString::fromStdString(::testing::TempDir() + "playground-default.png"));
    ASSERT_EQ(image.size(), QSize(780, 560));
    // The positions probed below are worked out from this window's frame, so the test stops here
    // if another one has the focus.
    ASSERT_EQ(focusedTitle(), "Apple — Start Page");

    // The focused window [120, 80, 1200, 780] begins at x = 72; its outline is three pixels wide.
    EXPECT_LE(distance(image.pixelColor(73, 250), QColor(10, 132, 255)), 30);
    // Inside it, its content; the outline is only at the edge.
    EXPECT_GT(distance(image.pixelColor(80, 250), QColor(10, 132, 255)), 60);
    // The menu bar is light; the caption strip at the bottom dark.
    const QColor menuBar = image.pixelColor(500, 25);
    EXPECT_GT(menuBar.red(), 200);
    EXPECT_GT(menuBar.blue(), 200);
    EXPECT_LE(distance(image.pixelColor(4, 556), QColor(28, 28, 30)), 6);
    // Outside the screen the window's background.
    EXPECT_LE(distance(image.pixelColor(4, 4), QColor(18, 18, 20)), 6);

    // The Dock tile shows the minimised window's content, as a screenshot of it would.
    const auto tile = window().dockTiles().front();
    // The tile of 96 × 60 is 48 × 30 in the widget, and the content is rendered at that size so
    // that pixels can be compared one to one.
    const QRectF tileFrame = window().viewport().toWidget(tile.frame);
    const ImageReference content = SimulatedScreenCapture::renderContent(
        *desktop().window(tile.windowIdentifier), static_cast<int>(tileFrame.width()),
        static_cast<int>(tileFrame.height()));
    // The pixels lie row after row with four bytes each. In an image of 48 × 30 this is row 15 and
    // column 27, so byte (15 × 48 + 27) × 4 = 2988. The same shift of three pixels is applied to
    // the tile's centre below.
    const auto* pixel =
        &content->rgbaPixels[(static_cast<std::size_t>(content->pixelHeight / 2) * content->pixelWidth +
                              content->pixelWidth / 2 + 3) *
                             4];
    const QPoint tileCentre = tileFrame.center().toPoint() + QPoint(3, 0);
    EXPECT_LE(distance(image.pixelColor(tileCentre), QColor(pixel[0], pixel[1], pixel[2])), 30);
}

TEST_F(PlaygroundFixture, AltTabTypedIntoTheWindowBringsThePreviousWindowToTheFront) {
    // QTest presses the modifiers a click names itself, so each key goes on its own.
    QTest::keyPress(&window(), Qt::Key_Alt);
    EXPECT_TRUE(session->platform().keyboard->isDown(VirtualKeyCode::option));
    QTest::keyClick(&window(), Qt::Key_Tab);
    // The caption marks the selected card with an asterisk. While Alt is held only the selection
    // moves, so the focus must still be on the old window.
    EXPECT_NE(session->overlay().caption().find("*Safari — Release notes"), std::string::npos)
        << session->overlay().caption();
    EXPECT_EQ(focusedTitle(), "Apple — Start Page");
    render().save(QString::fromStdString(::testing::TempDir() + "playground-switching.png"));
    // The Qt panel shows the cards too.
    const SwitcherOverlayCoordinator& overlay = *session->delegate().overlayCoordinator();
    ASSERT_TRUE(overlay.isPresented());
    EXPECT_TRUE(overlay.panel().isVisible());
    // The lookup can come back empty, and the view is used right after, so this has to stop the
    // test and not just record a failure.
    SwitcherOverlayView* view = switcherOverlayViewOf(overlay.panel());
    ASSERT_NE(view, nullptr);
    view->renderImage().save(QString::fromStdString(::testing::TempDir() + "playground-panel.png"));
    // Releasing Alt is what commits the selection: the focus changes, the caption empties and the
    // panel hides.
    QTest::keyRelease(&window(), Qt::Key_Alt);
    EXPECT_FALSE(session->platform().keyboard->isDown(VirtualKeyCode::option));
    EXPECT_EQ(focusedTitle(), "Release notes");
    EXPECT_EQ(session->overlay().caption(), "");
    EXPECT_FALSE(overlay.panel().isVisible());
}

// The first press selects Release notes and the repeat moves on to Flight status. The flagged
// release must not let go of the key: Tab still counts as held after the pair, until a release
// without the flag arrives.
TEST_F(PlaygroundFixture, QtAutoRepeatOfTabMovesTheSelectionOnceMore) {
    sendKey(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    sendKey(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
    // X11 and Wayland repeat a held key as a release and a press, both flagged.
    sendKey(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier, true);
    sendKey(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier, true);
    EXPECT_TRUE(session->platform().keyboard->isDown(VirtualKeyCode::tab));
    sendKey(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier);
    EXPECT_FALSE(session->platform().keyboard->isDown(VirtualKeyCode::tab));
    EXPECT_NE(session->overlay().caption().find("*Safari — Flight status"), std::string::npos)
        << session->overlay().caption();
    sendKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(focusedTitle(), "Flight status");
}

// Shift turns the direction round, so the gesture ends on another window than Release notes.
// Letting go of Shift first must neither release Tab nor end the gesture, which lasts until Alt
// goes up.
TEST_F(PlaygroundFixture, ShiftTabArrivingAsBacktabIsReleasedAsTheKeyThatWasPressed) {
    sendKey(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    sendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
    sendKey(QEvent::KeyPress, Qt::Key_Backtab, Qt::AltModifier | Qt::ShiftModifier);
    sendKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::AltModifier);
    EXPECT_TRUE(session->platform().keyboard->isDown(VirtualKeyCode::tab));
    // With Shift up Qt names the same key Tab; it is the held key all the same.
    sendKey(QEvent::KeyRelease, Qt::Key_Backtab, Qt::AltModifier);
    EXPECT_FALSE(session->platform().keyboard->isDown(VirtualKeyCode::tab));
    sendKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(focusedTitle(), "Wendlo — Scenario.cpp");
}

TEST_F(PlaygroundFixture, LosingTheKeyboardReleasesTheHeldKeysAndEndsTheGesture) {
    sendKey(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    sendKey(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
    // A window that is no longer active receives no key releases, so without this the simulated
    // keys would stay down. The gesture ends as if Alt had been released: the selected window gets
    // the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window(), &deactivate);
    EXPECT_FALSE(session->platform().keyboard->isDown(VirtualKeyCode::option));
    EXPECT_FALSE(session->platform().keyboard->isDown(VirtualKeyCode::tab));
    EXPECT_EQ(focusedTitle(), "Release notes");
    // The late release of a key let go already changes nothing.
    sendKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(focusedTitle(), "Release notes");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The point is in desktop coordinates, which keeps the rows independent of the playground's scale.
struct ClickRow {
    const char* name;
    Point desktopPoint;
    std::string expectedFocus;
};

class PlaygroundClickTest : public PlaygroundFixture, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(PlaygroundClickTest, AClickBringsTheWindowUnderThePointerToTheFront) {
    const ClickRow& row = GetParam();
    // For the Dock row, (756, 942) lies within the tile from (708, 912) to (804, 972) and is
    // clicked at (390, 491) in the widget.
    QTest::mouseClick(&window(), Qt::LeftButton, Qt::NoModifier, widgetPoint(row.desktopPoint));
    EXPECT_EQ(focusedTitle(), row.expectedFocus);
}

// The last two rows hit no window, and the focus has to stay where it was.
INSTANTIATE_TEST_SUITE_P(Clicks, PlaygroundClickTest,
                         ::testing::Values(
                             // Xcode's window shows right of Safari's, which covers the rest of it.
                             ClickRow{"WindowPartlyBehindAnother", {1400, 500}, "Wendlo — main.cpp"},
                             ClickRow{"FrontWindow", {600, 400}, "Apple — Start Page"},
                             ClickRow{"MinimisedWindowInTheDock", {756, 942}, "Flight status"},
                             ClickRow{"StatusItemInTheMenuBar", {1190, 10}, "Apple — Start Page"},
                             ClickRow{"EmptyDesktop", {20, 960}, "Apple — Start Page"}),
                         [](const ::testing::TestParamInfo<ClickRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlaygroundFixture, RepaintsWhenTheDesktopChanges) {
    const QImage before = render();
    desktop().minimizeWindow(*windowTitled("Apple — Start Page"));
    const QImage after = render();
    EXPECT_EQ(window().dockTiles().size(), 2u);
    // This pixel lay on the outline of the window that is now minimised, so an unchanged colour
    // would mean an old picture was painted again.
    EXPECT_NE(before.pixelColor(73, 250), after.pixelColor(73, 250));
    // Safari's next window has the focus but lies behind Xcode's: its outline [160, …] is covered.
    ASSERT_EQ(focusedTitle(), "Release notes");
    // An outline starting at 160 would begin at 160 × 0.5 + 12 = 92, so pixel 93 would have the
    // outline's colour if that window were in front.
    EXPECT_GT(distance(after.pixelColor(93, 250), QColor(10, 132, 255)), 60);
    after.save(QString::fromStdString(::testing::TempDir() + "playground-minimised.png"));
}

TEST_F(PlaygroundFixture, InputFirstBringsVirtualTimeUpToTheWallClock) {
    const Date before = session->platform().runLoop->now();
    wallClock += 0.1;
    QTest::keyClick(&window(), Qt::Key_A);
    EXPECT_NEAR(session->platform().runLoop->now().secondsSince(before), 0.1, 1e-6);
}

} // namespace
} // namespace wendlo
