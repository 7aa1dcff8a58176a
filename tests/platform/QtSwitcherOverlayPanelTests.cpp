#include "platform/qt/QtSwitcherOverlayPanel.h"
#include "support/QtTestApplication.h"

#include <QCoreApplication>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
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
    panel.setDesktopHooks({.nativeMapping = [&](QWindow& window, Visibility visibility) {
        EXPECT_EQ(window.winId(), panel.window().winId());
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

// Counts its paints.
class CountingWidget final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(QtSwitcherOverlayPanel, WhileOrderedOutItsContentIsNotDrawnAndIsDrawnWhenOrderedIn) {
    testing::qtTestApplication();
    auto owned = std::make_unique<CountingWidget>();
    CountingWidget* content = owned.get();
    QtSwitcherOverlayPanel panel{std::move(owned), [](Size, Rect) {}, 10,
                                 [] { return Rect::make(0, 0, 1000, 800); }};
    // As on X11: after the first show the window is only mapped and unmapped, and stays shown to Qt.
    panel.setDesktopHooks({.nativeMapping = [](QWindow&, QtSwitcherOverlayPanel::NativeVisibility) {}});
    panel.setFrame(Rect::make(100, 100, 300, 200), true);
    panel.orderFrontRegardless();
    QCoreApplication::processEvents();
    ASSERT_GT(content->paints, 0);

    panel.orderOut();
    const int paintsWhenOrderedOut = content->paints;
    content->update(); // what a cleared model asks for
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->paints, paintsWhenOrderedOut);

    panel.orderFrontRegardless();
    QCoreApplication::processEvents();
    EXPECT_GT(content->paints, paintsWhenOrderedOut);
}

// As on X11: a panel whose content counts its paints, mapped natively, with the mappings recorded.
struct NativelyMappedPanel : ::testing::Test {
    using Visibility = QtSwitcherOverlayPanel::NativeVisibility;

    explicit NativelyMappedPanel(QtSwitcherOverlayPanel::HideGate hideGate = {}) {
        panel.setDesktopHooks(
            {.hideGate = std::move(hideGate),
             .nativeMapping = [this](QWindow&, Visibility visibility) { mappings.push_back(visibility); }});
        panel.setFrame(Rect::make(100, 100, 300, 200), false);
    }

    const bool applicationReady = (testing::qtTestApplication(), true);
    std::unique_ptr<CountingWidget> owned = std::make_unique<CountingWidget>();
    CountingWidget* content = owned.get();
    QtSwitcherOverlayPanel panel{std::move(owned), [](Size, Rect) {}, 10,
                                 [] { return Rect::make(0, 0, 1000, 800); }};
    std::vector<Visibility> mappings;
};

// Qt counts the natively unmapped window as shown, so what is drawn ahead stays drawn.
TEST_F(NativelyMappedPanel, DrawnAheadTheContentIsOnlyShownByTheNextPresentation) {

    // The first time, the window is shown through Qt off every screen, only to be taken down.
    panel.drawContentAhead();
    EXPECT_EQ(mappings, std::vector<Visibility>{Visibility::unmappedOnceMapped});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_LT(panel.window().geometry().right(), 0) << "shown off every screen";
    QCoreApplication::processEvents();
    EXPECT_GT(content->paints, 0) << "Qt draws the content when it sees the window shown";

    // The first presentation then only maps the window, where the frame says, and draws nothing.
    const int paintsAhead = content->paints;
    panel.setFrame(Rect::make(100, 100, 300, 200), true);
    panel.orderFrontRegardless();
    QCoreApplication::processEvents();
    EXPECT_EQ(mappings, (std::vector<Visibility>{Visibility::unmappedOnceMapped, Visibility::mapped}));
    EXPECT_EQ(panel.window().geometry(), QRect(100, 100, 300, 200));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(content->paints, paintsAhead);

    // Later: nothing is drawn from the dismissal on, the drawing ahead draws at once, and what
    // changes after it is drawn then; the presentation draws nothing more.
    panel.orderOut();
    QCoreApplication::processEvents();
    content->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->paints, paintsAhead);
    panel.drawContentAhead();
    EXPECT_EQ(content->paints, paintsAhead + 1);
    content->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->paints, paintsAhead + 2);
    panel.orderFrontRegardless();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->paints, paintsAhead + 2);
    EXPECT_EQ(mappings.back(), Visibility::mapped);
}

// A drawing ahead soon after a dismissal, while the hide gate still holds the window on screen,
// neither moves the window nor draws the next presentation into it: both wait until it is down.
struct NativelyMappedPanelBehindAHideGate : NativelyMappedPanel {
    NativelyMappedPanelBehindAHideGate()
        : NativelyMappedPanel([this](std::function<void()> hide) { waitingHide = std::move(hide); }) {}
    std::function<void()> waitingHide;
};

TEST_F(NativelyMappedPanelBehindAHideGate, DrawnAheadWhileTheOrderedOutWindowIsStillUpItWaitsUntilItIsDown) {
    panel.drawContentAhead();
    QCoreApplication::processEvents();
    panel.setFrame(Rect::make(100, 100, 300, 200), true);
    panel.orderFrontRegardless();
    QCoreApplication::processEvents();

    panel.orderOut();
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitingHide) << "the window waits for the gate";
    const int paintsWhenOrderedOut = content->paints;
    panel.setFrame(Rect::make(200, 150, 400, 200), false);
    panel.drawContentAhead();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.window().geometry(), QRect(100, 100, 300, 200)) << "still where it was shown";
    EXPECT_EQ(content->paints, paintsWhenOrderedOut);

    std::exchange(waitingHide, {})();
    EXPECT_EQ(mappings.back(), Visibility::unmapped);
    EXPECT_EQ(panel.window().geometry(), QRect(200, 150, 400, 200));
    EXPECT_EQ(content->paints, paintsWhenOrderedOut + 1) << "drawn ahead once down";
    panel.orderFrontRegardless();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->paints, paintsWhenOrderedOut + 1);
    EXPECT_EQ(mappings.back(), Visibility::mapped);
}

} // namespace
} // namespace wendlo
