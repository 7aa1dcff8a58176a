/*
 * Puts a layer-shell panel on a headless sway and judges it from outside, by the pixels of a
 * screenshot and by the key codes that an event tap records. The fixture opens the connection
 * first, then the keys on that same connection, then puts the tap's source on the run loop, and
 * the panels are built on this connection too. Waits go through runQtUntil, so Qt's loop keeps
 * turning while a test waits for the compositor. Where sway cannot be had, the tests are skipped
 * rather than failed.
 */
#include "SwayDesktop.h"
#include "VirtualKeyboard.h"
#include "app/WaylandKeys.h"
#include "platform/qt/QtRunLoop.h"
#include "platform/wayland/WaylandLayerShellPanel.h"
#include "support/QtTestApplication.h"
#include "support/RunQtUntil.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/wait.h>

namespace wendlo {
namespace {

using testing::SwayDesktop;

// Content of one colour, as far as the panel is concerned any widget.
class SolidContent final : public QWidget {
public:
    QColor colour{40, 160, 90};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

class WaylandLayerShellPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::qtTestApplication();
        std::string whyNot;
        desktop = SwayDesktop::shared(whyNot);
        if (!desktop) {
            GTEST_SKIP() << "no headless sway for the Wayland tests: " << whyNot;
        }
        connection = WaylandConnection::open(desktop->waylandDisplay());
        ASSERT_TRUE(connection);
        keys = WaylandKeys::open(connection, runLoop);
        const auto tap = keys.eventTaps->createTap(
            EventTapLocation::sessionEventTap, EventTapPlacement::headInsertEventTap,
            EventTapOptions::defaultTap,
            eventMaskBit(EventTypeCode::keyDown) | eventMaskBit(EventTypeCode::flagsChanged),
            [](EventTapProxy, EventType type, Event* event, void* data) -> Event* {
                // The tap also hears flagsChanged, but only key presses are recorded, so the size
                // of keysDown counts presses and a modifier going down leaves it unchanged.
                if (type == EventTypeCode::keyDown) {
                    static_cast<std::vector<std::int64_t>*>(data)->push_back(
                        event->integerFields[std::size_t(EventField::keyboardEventKeycode)]);
                }
                return nullptr;
            },
            &keysDown);
        ASSERT_TRUE(tap);
        source = keys.eventTaps->createRunLoopSource(*tap, 0);
        runLoop->addSource(source, RunLoopMode::commonModes);
    }
    void TearDown() override {
        // gtest runs TearDown after a skipped SetUp too, and desktop is then still null.
        if (desktop) {
            desktop->stopAllClients();
        }
    }

    // What the output shows now, through grim as the desktop's user.
    QImage screenshot() {
        const std::string path = desktop->runtimeFolder() + "/panel-test.png";
        // Each call uses the same path, so an older picture left there could be taken for the new
        // one if grim failed.
        QFile::remove(QString::fromStdString(path));
        const pid_t grim = desktop->startProgram({"grim", "-o", "HEADLESS-1", path});
        if (grim <= 0) {
            return {};
        }
        int status = 0;
        // Polls with WNOHANG instead of blocking, so that Qt's loop still turns while grim works.
        // Running out of time gives a null image, which callers check with isNull.
        const bool done = testing::runQtUntil([&] { return ::waitpid(grim, &status, WNOHANG) == grim; });
        return done ? QImage(QString::fromStdString(path)) : QImage();
    }

    SwayDesktop* desktop = nullptr;
    std::shared_ptr<QtRunLoop> runLoop = QtRunLoop::make();
    std::shared_ptr<WaylandConnection> connection;
    WaylandKeys keys;
    std::shared_ptr<RunLoopSource> source;
    std::vector<std::int64_t> keysDown;
};

// The panel maps above the windows, centred, drawn from its widget, takes the keyboard while it is
// up, and gives it back the moment it is ordered out.
TEST_F(WaylandLayerShellPanelTest, isDrawnCentredAboveTheWindowsAndHasTheKeyboardOnlyWhileUp) {
    if (QStandardPaths::findExecutable("grim").isEmpty() ||
        QStandardPaths::findExecutable("wtype").isEmpty()) {
        GTEST_SKIP() << "needs grim and wtype";
    }
    // A real window beneath gives the panel something to cover.
    ASSERT_GT(desktop->startFoot("wendlo.test.under", "Under the panel"), 0);
    auto content = std::make_unique<SolidContent>();
    WaylandLayerShellPanel panel(WaylandLayerShellPanel::protocolsOf(connection), std::move(content),
                                 [](Size, Rect) {}, {}, {});
    // The origin of 0, 0 does not decide the place: the checks below expect the panel in the
    // middle of the output, and only the 400x200 size counts.
    panel.setFrame(Rect::make(0, 0, 400, 200), false);
    panel.orderFrontRegardless();
    ASSERT_TRUE(testing::runQtUntil([&] { return panel.isOnScreen(); }));
    EXPECT_TRUE(panel.isVisible());

    const QImage shown = screenshot();
    ASSERT_FALSE(shown.isNull());
    const QPoint centre(SwayDesktop::outputWidth / 2, SwayDesktop::outputHeight / 2);
    EXPECT_EQ(shown.pixelColor(centre), QColor(40, 160, 90));
    // Around the centre the panel reaches 200 to each side and 100 up and down, so 195, 95 lies
    // five pixels inside its lower right corner and 205 five pixels outside.
    EXPECT_EQ(shown.pixelColor(centre + QPoint(195, 95)), QColor(40, 160, 90));
    EXPECT_NE(shown.pixelColor(centre + QPoint(205, 0)), QColor(40, 160, 90)); // past its right edge

    // A key typed now (the seat's keyboard comes with wtype's virtual one) reaches the panel.
    desktop->startProgram({"wtype", "-s", "200", "-k", "Escape", "-s", "3000"});
    // wtype sleeps 200 ms before the key and 3000 ms after it, and its virtual keyboard stays on
    // the seat during that second sleep, while the checks below run.
    ASSERT_TRUE(testing::runQtUntil([&] { return !keysDown.empty(); }));
    EXPECT_EQ(keysDown, std::vector<std::int64_t>{VirtualKeyCode::escape});
    EXPECT_TRUE(keys.eventTaps->hasKeyboard());
    // And from the tests' own keyboard, the one the switching tests type with.
    std::string why;
    const auto keyboard = testing::VirtualKeyboard::open(desktop->waylandDisplay(), why);
    ASSERT_TRUE(keyboard) << why;
    keyboard->tap(KEY_TAB);
    // Escape was the first entry, so a size of two means that Tab has arrived, and back() is then
    // Tab.
    ASSERT_TRUE(testing::runQtUntil([&] { return keysDown.size() == 2; }));
    EXPECT_EQ(keysDown.back(), VirtualKeyCode::tab);
    keyboard->press(KEY_LEFTALT);
    EXPECT_TRUE(testing::runQtUntil(
        [&] {
            return (keys.eventTaps->sourceFlagsState(EventSourceState::combinedSessionState) &
                    EventFlag::alternate) != 0;
        },
        2000))
        << "EXPERIMENT";
    keyboard->release(KEY_LEFTALT);

    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
    // The panel counts as not visible at once, but the loss of the keyboard is an event from the
    // compositor and has to be waited for.
    ASSERT_TRUE(testing::runQtUntil([&] { return !keys.eventTaps->hasKeyboard(); }));
    EXPECT_NE(screenshot().pixelColor(centre), QColor(40, 160, 90));
}

// On a doubled output the panel is drawn at twice the pixels, the size in points unchanged.
TEST_F(WaylandLayerShellPanelTest, isDrawnAtTheScaleOfItsOutput) {
    if (QStandardPaths::findExecutable("grim").isEmpty()) {
        GTEST_SKIP() << "needs grim";
    }
    ASSERT_TRUE(desktop->command("output HEADLESS-1 scale 2"));
    // The desktop is shared with other tests, so the scale is put back by a destructor, which also
    // runs when an ASSERT leaves the test early. Being declared before the panel, it runs after
    // the panel is destroyed.
    struct BackToOne {
        SwayDesktop* desktop;
        ~BackToOne() { desktop->command("output HEADLESS-1 scale 1"); }
    } backToOne{desktop};
    ASSERT_TRUE(connection->roundtrip());
    WaylandLayerShellPanel panel(WaylandLayerShellPanel::protocolsOf(connection),
                                 std::make_unique<SolidContent>(), [](Size, Rect) {}, {}, {});
    panel.setFrame(Rect::make(0, 0, 300, 100), true);
    panel.orderFrontRegardless();
    // Being on screen is not enough: the scale is waited for as well, so the screenshot is not
    // taken of a panel still drawn at scale 1.
    ASSERT_TRUE(testing::runQtUntil([&] { return panel.isOnScreen() && panel.bufferScale() == 2; }));
    ASSERT_TRUE(connection->roundtrip());

    const QImage shown = screenshot(); // in the output's pixels
    ASSERT_FALSE(shown.isNull());
    const QPoint centre(SwayDesktop::outputWidth / 2, SwayDesktop::outputHeight / 2);
    // 300x100 points at scale 2 reach 300 pixels to each side of the centre and 100 up and down. A
    // panel left at scale 1 would end at 150, and 295 would miss it.
    EXPECT_EQ(shown.pixelColor(centre + QPoint(295, 95)), QColor(40, 160, 90)); // 600x200 pixels
    EXPECT_NE(shown.pixelColor(centre + QPoint(305, 0)), QColor(40, 160, 90));
    panel.orderOut();
}

} // namespace
} // namespace wendlo
