#include "platform/x11/X11SwitcherOverlayPanel.h"
#include "support/QtTestApplication.h"

#include <QCoreApplication>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace wendlo {
namespace {

// Records how the panel maps its window, and holds each hide until the test lets the window go
// (or lets every one go at once).
class RecordingMapping final : public X11PanelWindowMapping {
public:
    std::vector<std::string> mappings;
    std::vector<std::function<void()>> waitingHides;
    bool letsGoAtOnce = true;
    WId expectedWindow = 0;

    void mapOnTop(QWindow& window) override { note("mapped", window); }
    void unmap(QWindow& window) override { note("unmapped", window); }
    void unmapOnceMapped(QWindow& window) override { note("unmappedOnceMapped", window); }
    void whenWindowMayGo(std::function<void()> hide) override {
        if (letsGoAtOnce) {
            hide();
        } else {
            waitingHides.push_back(std::move(hide));
        }
    }

private:
    void note(const char* what, QWindow& window) {
        if (expectedWindow != 0) {
            EXPECT_EQ(window.winId(), expectedWindow);
        }
        mappings.emplace_back(what);
    }
};

// Counts its paints.
class CountingWidget final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A panel whose content counts its paints, over a recording mapping.
struct X11PanelFixture : ::testing::Test {
    X11PanelFixture() { panel.setFrame(Rect::make(100, 100, 300, 200), false); }

    static void nextTurn() { QCoreApplication::processEvents(); }
    const std::vector<std::string>& mappings() const { return mapping->mappings; }

    const bool applicationReady = (testing::qtTestApplication(), true);
    std::shared_ptr<RecordingMapping> mapping = std::make_shared<RecordingMapping>();
    std::unique_ptr<CountingWidget> owned = std::make_unique<CountingWidget>();
    CountingWidget* content = owned.get();
    X11SwitcherOverlayPanel panel{
        std::move(owned), [](Size, Rect) {}, 10, [] { return Rect::make(0, 0, 1000, 800); }, {}, mapping};
};

TEST_F(X11PanelFixture, OnlyTheFirstShowGoesThroughQtAndTheWindowGoesOnTheNextTurn) {
    mapping->expectedWindow = panel.window().winId();
    panel.orderFrontRegardless();
    EXPECT_TRUE(mappings().empty()) << "the first show is Qt's";
    EXPECT_TRUE(panel.window().isVisible());
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(mappings().empty()) << "not yet: the activation goes first";
    nextTurn();
    EXPECT_EQ(mappings(), std::vector<std::string>{"unmapped"});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.window().isVisible()) << "to Qt the window stays shown";
    panel.orderFrontRegardless();
    panel.orderFrontRegardless(); // already up: nothing more to map
    EXPECT_EQ(mappings(), (std::vector<std::string>{"unmapped", "mapped"}));
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(X11PanelFixture, TheWindowGoesWhenTheMappingLetsItAndStaysWhenOrderedFrontInTheMeantime) {
    mapping->letsGoAtOnce = false;
    panel.orderFrontRegardless();
    panel.orderOut();
    nextTurn();
    ASSERT_EQ(mapping->waitingHides.size(), 1u);
    EXPECT_TRUE(mappings().empty()) << "the window may not go yet";
    mapping->waitingHides.front()();
    EXPECT_EQ(mappings(), std::vector<std::string>{"unmapped"});

    panel.orderFrontRegardless();
    panel.orderOut();
    nextTurn();
    panel.orderFrontRegardless(); // presented again before the window could go
    mapping->waitingHides.back()();
    EXPECT_EQ(std::count(mapping->mappings.begin(), mapping->mappings.end(), "unmapped"), 1);
    EXPECT_EQ(mappings().back(), "mapped");
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(X11PanelFixture, AHideLetGoAfterThePanelIsGoneDoesNothing) {
    auto shortLivedMapping = std::make_shared<RecordingMapping>();
    shortLivedMapping->letsGoAtOnce = false;
    {
        X11SwitcherOverlayPanel shortLived{
            std::make_unique<QWidget>(), [](Size, Rect) {}, 10, {}, {}, shortLivedMapping};
        shortLived.orderFrontRegardless();
        shortLived.orderOut();
        nextTurn();
    }
    ASSERT_EQ(shortLivedMapping->waitingHides.size(), 1u);
    shortLivedMapping->waitingHides
        .front()(); // must not touch the destroyed panel (the sanitizers would say so)
    EXPECT_TRUE(shortLivedMapping->mappings.empty());
}

TEST_F(X11PanelFixture, WhileOrderedOutItsContentIsNotDrawnAndIsDrawnWhenOrderedIn) {
    panel.orderFrontRegardless();
    nextTurn();
    ASSERT_GT(content->paints, 0);

    panel.orderOut();
    const int paintsWhenOrderedOut = content->paints;
    content->update(); // what a cleared model asks for
    nextTurn();
    nextTurn();
    EXPECT_EQ(content->paints, paintsWhenOrderedOut);

    panel.orderFrontRegardless();
    nextTurn();
    EXPECT_GT(content->paints, paintsWhenOrderedOut);
}

// Qt counts the natively unmapped window as shown, so what is drawn ahead stays drawn.
TEST_F(X11PanelFixture, DrawnAheadTheContentIsOnlyShownByTheNextPresentation) {
    // The first time, the window is shown through Qt off every screen, only to be taken down.
    panel.drawContentAhead();
    EXPECT_EQ(mappings(), std::vector<std::string>{"unmappedOnceMapped"});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_LT(panel.window().geometry().right(), 0) << "shown off every screen";
    nextTurn();
    EXPECT_GT(content->paints, 0) << "Qt draws the content when it sees the window shown";

    // The first presentation then only maps the window, where the frame says, and draws nothing.
    const int paintsAhead = content->paints;
    panel.setFrame(Rect::make(100, 100, 300, 200), true);
    panel.orderFrontRegardless();
    nextTurn();
    EXPECT_EQ(mappings(), (std::vector<std::string>{"unmappedOnceMapped", "mapped"}));
    EXPECT_EQ(panel.window().geometry(), QRect(100, 100, 300, 200));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(content->paints, paintsAhead);

    // Later: nothing is drawn from the dismissal on, the drawing ahead draws at once, and what
    // changes after it is drawn then; the presentation draws nothing more.
    panel.orderOut();
    nextTurn();
    content->update();
    nextTurn();
    EXPECT_EQ(content->paints, paintsAhead);
    panel.drawContentAhead();
    EXPECT_EQ(content->paints, paintsAhead + 1);
    content->update();
    nextTurn();
    EXPECT_EQ(content->paints, paintsAhead + 2);
    panel.orderFrontRegardless();
    nextTurn();
    EXPECT_EQ(content->paints, paintsAhead + 2);
    EXPECT_EQ(mappings().back(), "mapped");
}

// A drawing ahead soon after a dismissal, while the window may not go yet, neither moves the window
// nor draws the next presentation into it: both wait until it is down.
TEST_F(X11PanelFixture, DrawnAheadWhileTheOrderedOutWindowIsStillUpItWaitsUntilItIsDown) {
    panel.drawContentAhead();
    nextTurn();
    panel.setFrame(Rect::make(100, 100, 300, 200), true);
    panel.orderFrontRegardless();
    nextTurn();

    mapping->letsGoAtOnce = false;
    panel.orderOut();
    nextTurn();
    ASSERT_EQ(mapping->waitingHides.size(), 1u) << "the window waits for the mapping";
    const int paintsWhenOrderedOut = content->paints;
    panel.setFrame(Rect::make(200, 150, 400, 200), false);
    panel.drawContentAhead();
    nextTurn();
    EXPECT_EQ(panel.window().geometry(), QRect(100, 100, 300, 200)) << "still where it was shown";
    EXPECT_EQ(panel.frame(), Rect::make(200, 150, 400, 200));
    EXPECT_EQ(content->paints, paintsWhenOrderedOut);

    std::exchange(mapping->waitingHides, {}).front()();
    EXPECT_EQ(mappings().back(), "unmapped");
    EXPECT_EQ(panel.window().geometry(), QRect(200, 150, 400, 200));
    EXPECT_EQ(content->paints, paintsWhenOrderedOut + 1) << "drawn ahead once down";
    panel.orderFrontRegardless();
    nextTurn();
    EXPECT_EQ(content->paints, paintsWhenOrderedOut + 1);
    EXPECT_EQ(mappings().back(), "mapped");
}

} // namespace
} // namespace wendlo
