#include "platform/qt/QtSwitcherOverlayPanel.h"
#include "support/QtTestApplication.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

// The panel's window comes and goes through Qt: the hide waits for the next turn of the event loop.
struct PanelFixture : ::testing::Test {
    PanelFixture() { panel.setFrame(Rect::make(100, 100, 300, 200), true); }

    static void nextTurn() { QCoreApplication::processEvents(); }

    // Before any widget.
    const bool applicationReady = (testing::qtTestApplication(), true);
    QtSwitcherOverlayPanel panel{std::make_unique<QWidget>(), [](Size, Rect) {}, 10,
                                 [] { return Rect::make(0, 0, 1000, 800); }};
};

TEST_F(PanelFixture, OrderedOutThePanelIsHiddenAtOnceAndItsWindowGoesOnTheNextTurn) {
    panel.orderFrontRegardless();
    ASSERT_TRUE(panel.isVisible());
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.window().isVisible()) << "not yet: the activation goes first";
    nextTurn();
    EXPECT_FALSE(panel.window().isVisible());

    panel.orderFrontRegardless();
    panel.orderOut();
    panel.orderFrontRegardless(); // presented again before the window went
    nextTurn();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.window().isVisible());
}

} // namespace
} // namespace wendlo
