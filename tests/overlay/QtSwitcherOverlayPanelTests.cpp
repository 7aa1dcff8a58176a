#include "platform/qt/QtSwitcherOverlayPanel.h"
#include "support/QtTestApplication.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

namespace wendlo {
namespace {

// The panel's window comes and goes as its desktop asks: the hide waits for the next turn of the
// event loop and for the hide gate, and a natively mapped window is shown through Qt only once.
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
}

TEST_F(PanelFixture, TheWindowGoesWhenTheGateSaysAndStaysWhenOrderedFrontInTheMeantime) {
    std::vector<std::function<void()>> waiting;
    panel.setDesktopHooks(
        {.hideGate = [&](std::function<void()> hide) { waiting.push_back(std::move(hide)); }});
    panel.orderFrontRegardless();
    panel.orderOut();
    nextTurn();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(panel.window().isVisible()) << "the gate has not opened";
    waiting.front()();
    EXPECT_FALSE(panel.window().isVisible());

    panel.orderFrontRegardless();
    panel.orderOut();
    nextTurn();
    panel.orderFrontRegardless(); // presented again before the gate opened
    waiting.back()();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.window().isVisible());
}

TEST_F(PanelFixture, AGateThatOpensAfterThePanelIsGoneDoesNothing) {
    std::function<void()> late;
    {
        QtSwitcherOverlayPanel shortLived{std::make_unique<QWidget>(), [](Size, Rect) {}, 10};
        shortLived.setDesktopHooks({.hideGate = [&](std::function<void()> hide) { late = std::move(hide); }});
        shortLived.orderFrontRegardless();
        shortLived.orderOut();
        nextTurn();
    }
    ASSERT_TRUE(late);
    late(); // must not touch the destroyed panel (the sanitizers would say so)
}

TEST_F(PanelFixture, WithANativeMappingOnlyTheFirstShowGoesThroughQt) {
    using Visibility = QtSwitcherOverlayPanel::NativeVisibility;
    std::vector<Visibility> mappings;
    panel.setDesktopHooks({.nativeMapping = [&](WId window, Visibility visibility) {
        EXPECT_EQ(window, panel.window().winId());
        mappings.push_back(visibility);
    }});
    panel.orderFrontRegardless();
    EXPECT_TRUE(mappings.empty()) << "the first show is Qt's";
    EXPECT_TRUE(panel.window().isVisible());
    panel.orderOut();
    nextTurn();
    EXPECT_EQ(mappings, std::vector<Visibility>{Visibility::unmapped});
    EXPECT_FALSE(panel.isVisible());
    panel.orderFrontRegardless();
    panel.orderFrontRegardless(); // already up: nothing more to map
    EXPECT_EQ(mappings, (std::vector<Visibility>{Visibility::unmapped, Visibility::mapped}));
    EXPECT_TRUE(panel.isVisible());
}

} // namespace
} // namespace wendlo
