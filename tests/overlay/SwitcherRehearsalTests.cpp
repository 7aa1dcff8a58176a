#include "overlay/OverlayTestSupport.h"
#include "overlay/SwitcherRehearsal.h"
#include "platform/simulated/SimulatedRunLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;
using testing::windowsNumbered;

// The overlay over a recording panel; the windows of the desktop and their recency are set by the test.
struct RehearsalFixture : ::testing::Test {
    RehearsalFixture() {
        screens->listed = {testing::screenOf(Rect::make(0, 0, 1512, 982), 37)};
        screens->main = screens->listed.front();
        enumeration->windows = windowsNumbered(4);
        recency->recencyOrder = {3, 1};
    }

    int rehearsals() const {
        return int(std::count(panel->calls().begin(), panel->calls().end(), "drawContentAhead"));
    }

    std::shared_ptr<SimulatedRunLoop> loop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<testing::FakeScreens> screens = std::make_shared<testing::FakeScreens>();
    std::shared_ptr<SimulatedSwitcherOverlayPanel> panel = std::make_shared<SimulatedSwitcherOverlayPanel>();
    std::shared_ptr<SwitcherOverlayCoordinator> overlay = std::make_shared<SwitcherOverlayCoordinator>(
        std::make_shared<testing::PendingThumbnailCapture>(),
        std::make_shared<testing::FakePreferencesProvider>(), screens, screens,
        [this](std::shared_ptr<const SwitcherOverlayViewModel>) { return panel; });
    std::shared_ptr<testing::FakeWindowEnumerationService> enumeration =
        std::make_shared<testing::FakeWindowEnumerationService>();
    std::shared_ptr<testing::FakeRecencyOrdering> recency = std::make_shared<testing::FakeRecencyOrdering>();
    std::shared_ptr<SwitcherRehearsal> rehearsal =
        SwitcherRehearsal::make(enumeration, recency, overlay, loop);
};

// A dismissal is followed at once by the next switcher drawn ahead, so that a press soon after (a
// quick second Alt+Tab) finds it drawn, and again once the desktop settled, with fresh previews.
TEST_F(RehearsalFixture, ADismissalIsFollowedAtOnceAndOnceTheDesktopSettledByTheNextSwitcherDrawnAhead) {
    const auto listed = [this] {
        std::vector<WindowIdentifier> identifiers;
        for (const SwitchableWindow& window : overlay->viewModel().windows()) {
            identifiers.push_back(window.windowIdentifier);
        }
        return identifiers;
    };
    overlay->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 1);
    overlay->dismiss();             // told to the rehearsal, which observes the overlay
    recency->recencyOrder = {1, 3}; // the gesture activated window 1
    loop->advance(0);
    EXPECT_EQ(rehearsals(), 1);
    EXPECT_FALSE(overlay->isPresented());
    // What a press would show now: every window, most recent first, the previous one selected.
    EXPECT_THAT(listed(), ElementsAre(1u, 3u, 2u, 4u));
    EXPECT_EQ(overlay->viewModel().selectedIndex(), 1);

    recency->recencyOrder = {3, 1};
    loop->advance(SwitcherRehearsal::settleDelay * 0.9);
    EXPECT_EQ(rehearsals(), 1) << "not before the windows have drawn and been captured";
    loop->advance(SwitcherRehearsal::settleDelay * 0.2);
    EXPECT_EQ(rehearsals(), 2);
    EXPECT_THAT(listed(), ElementsAre(3u, 1u, 2u, 4u));
}

TEST_F(RehearsalFixture, APresentationOrALaterChangeCancelsTheWaitingRehearsal) {
    // As the overlay tells it, so that only the rehearsal's own wait is what holds it back.
    rehearsal->dismissed();
    rehearsal->switcherPresented(shareSwitchableWindows(windowsNumbered(2)), 1);
    loop->advance(1);
    EXPECT_EQ(rehearsals(), 0);

    rehearsal->dismissed();
    loop->advance(SwitcherRehearsal::settleDelay / 2);
    EXPECT_EQ(rehearsals(), 1) << "the one at once";
    rehearsal->windowsChanged(); // a window changed: it waits again, from now
    loop->advance(SwitcherRehearsal::settleDelay * 0.6);
    EXPECT_EQ(rehearsals(), 1);
    loop->advance(SwitcherRehearsal::settleDelay);
    EXPECT_EQ(rehearsals(), 2);

    // Never over a presented overlay.
    overlay->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 1);
    rehearsal->rehearse();
    EXPECT_EQ(rehearsals(), 2);
}

} // namespace
} // namespace wendlo
