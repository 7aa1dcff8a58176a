/*
 * Drives the switcher overlay coordinator against fakes and checks the panel's frame and calls,
 * the view model's contents, the thumbnail requests, the log lines and what observers hear. In the
 * main fixture a capture leaves each request open until the test answers it by window number, so a
 * test decides whether an image arrives before or after the next presentation, a dismissal or the
 * coordinator's end. Other captures answer at once, to check that images at hand reach the view
 * model as one change. A second fixture puts the coordinator on the real capture service over a
 * simulated desktop, where time passes when the test advances the loop. The last test records
 * observer calls in one shared journal, so that their order can be compared.
 */
#include "overlay/NoThumbnailCaptureService.h"
#include "overlay/OverlayTestSupport.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "overlay/ThumbnailCaptureFixture.h"
#include "platform/Logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::makeWindow;
using testing::windowsNumbered;

// Holds the fakes that the coordinator and the test share through shared pointers: a test changes
// screens, preferences or capture answers here and the coordinator meets the change at its next
// step. The order of the members matters, because the coordinator is built from those above it.
struct CoordinatorFixture : ::testing::Test {
    // The body runs after the member initializers, so the coordinator already exists when the
    // screens are filled in. That works because it looks up the screens when it presents, not when
    // it is built.
    CoordinatorFixture() {
        // Two screens side by side. The first loses 37 points of its height, leaving a visible
        // frame from y 37 to 982, 945 points tall; the second loses nothing. The pointer at (700,
        // 400) is on the first.
        screens->listed = {testing::screenOf(Rect::make(0, 0, 1512, 982), 37),
                           testing::screenOf(Rect::make(1512, 0, 1920, 1080), 0)};
        screens->main = screens->listed.front();
        screens->pointer = {700, 400};
    }

    std::shared_ptr<SwitcherOverlayCoordinator> makeCoordinator() {
        // The one fake fills both screen parameters, so the list, the main screen and the pointer
        // cannot disagree. The panel factory ignores the view model and hands out the fixture's
        // own panel, which lets tests read its calls; it captures this, so the coordinator must
        // not present after the fixture is gone.
        return std::make_shared<SwitcherOverlayCoordinator>(
            capture, preferences, screens, screens,
            [this](std::shared_ptr<const SwitcherOverlayViewModel>) { return panel; });
    }

    void setPreferences(const std::function<void(SwitcherPreferences&)>& change) {
        preferences->modifyPreferences(change);
    }

    // The sink and its scope come before the coordinator, so they are set up before it is built
    // and are destroyed after it.
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink logScope{log};
    // Keeps every request open until answer() is called for its window, and lists the window
    // numbers in requested in the order they were asked for.
    std::shared_ptr<testing::PendingThumbnailCapture> capture =
        std::make_shared<testing::PendingThumbnailCapture>();
    std::shared_ptr<testing::FakePreferencesProvider> preferences =
        std::make_shared<testing::FakePreferencesProvider>();
    std::shared_ptr<testing::FakeScreens> screens = std::make_shared<testing::FakeScreens>();
    std::shared_ptr<SimulatedSwitcherOverlayPanel> panel = std::make_shared<SimulatedSwitcherOverlayPanel>();
    // Must stay the last member: makeCoordinator() reads capture, preferences and screens, which
    // would still be uninitialized if this were declared above them.
    std::shared_ptr<SwitcherOverlayCoordinator> coordinator = makeCoordinator();
};

TEST_F(CoordinatorFixture, PresentingCentresTheSizedPanelOnTheScreenUnderThePointerAndLogs) {
    // Ten cards in five columns make two rows. The panel's origin is the centre less half its
    // size: 756 - 544 = 212 and 509.5 - 183 = 326.5.
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(10)), 1);
    EXPECT_TRUE(coordinator->isPresented());
    // Visible frame 0,37 1512x945: centre (756, 509.5); two rows of five, panel 1088 x 366.
    EXPECT_THAT(panel->calls(), ElementsAre("setFrame 212,326.5 1088x366", "orderFrontRegardless"));
    EXPECT_EQ(panel->displayCount(), 1);
    EXPECT_EQ(coordinator->viewModel().columnCount(), 5);
    EXPECT_TRUE(
        log->contains(LogCategory::overlay, LogLevel::info, "presented switcher: 10 windows, 5 columns"));

    // The pointer moves to the second screen, and the switcher is presented again without a
    // dismissal in between. The panel must follow: that screen's centre is (1512 + 960, 540), and
    // three cards in one row need 664 x 197.
    screens->pointer = {2000, 500};
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 0);
    EXPECT_EQ(panel->frame(), Rect::make(1512 + 960 - 332, 540 - 98.5, 664, 197));
}

// 100 medium cards in 6 columns: 17 rows, of which a visible frame of 945 points (0.9 x 945 - 40 + 12
// = 822.5, rows 169 apart) holds 4: a centred panel 704 points tall.
TEST_F(CoordinatorFixture, AGridTallerThanItsScreenShowsTheSelectionAndItsNeighbours) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(100)), 1);
    // Six columns are 1300 wide, so x is 756 - 650 = 106. Four rows are 197 + 3 x 169 = 704 tall,
    // and half of that is taken from the centre's y.
    const Rect frame = Rect::make(106, 509.5 - 352, 1300, 704);
    ASSERT_EQ(panel->frame(), frame);
    EXPECT_EQ(coordinator->viewModel().firstVisibleRow(), 0);

    // Each step depends on the one before it, since the first visible row moves no further than
    // needed to show the selected row and its neighbours. With six columns a card's row is its
    // index divided by 6, rounded down. Reordering the entries changes the expected values.
    const struct {
        std::ptrdiff_t selected;
        std::ptrdiff_t firstRow;
    } rows[] = {
        {99, 13}, // the last row: the last four rows
        {50, 7},  // row 8, reached from below: with the row above it
        {51, 7},  // the same row: nothing moves
        {60, 8},  // row 10: with the row below it
        {80, 11}, // row 13
        {0, 0},
    };
    // Taken after the presentation, so the comparison below the loop counts what the selection
    // changes alone sent to the panel, which must be nothing.
    const std::size_t calls = panel->calls().size();
    for (const auto& row : rows) {
        coordinator->updateSelection(row.selected);
        EXPECT_EQ(coordinator->viewModel().firstVisibleRow(), row.firstRow) << row.selected;
    }
    EXPECT_EQ(panel->calls().size(), calls) << "the panel keeps its frame";

    // A presentation starts at the selection's rows; a panel that fits shows everything.
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(100)), 70);
    // Card 70 is in row 11. Rows 9 to 12 are the four that end with the row below it.
    EXPECT_EQ(coordinator->viewModel().firstVisibleRow(), 9);
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(10)), 1);
    // Selecting the last of ten cards must not scroll, because both rows fit; the frame also
    // shrinks back from the tall grid's.
    coordinator->updateSelection(9);
    EXPECT_EQ(coordinator->viewModel().firstVisibleRow(), 0);
    EXPECT_EQ(panel->frame(), Rect::make(212, 326.5, 1088, 366));
}

TEST_F(CoordinatorFixture, WithoutAScreenThePanelSitsAtTheOriginAndUsesTheFixedWidth) {
    // With the list emptied and the main screen unset there is nothing to centre on, so the
    // frame's origin is (0, 0). The size still comes out as for five columns.
    screens->listed.clear();
    screens->main.reset();
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(10)), 0);
    EXPECT_EQ(panel->frame(), Rect::make(0, 0, 1088, 366));
    EXPECT_EQ(coordinator->viewModel().columnCount(), 5);

    // Only the main screen is set while the list stays empty. Its centre is (500, 400), so a 640 x
    // 160 launcher starts at (500 - 320, 400 - 80).
    screens->main = testing::screenOf(Rect::make(0, 0, 1000, 800));
    screens->pointer = {5000, 5000}; // on no screen: the main screen serves
    coordinator->presentLauncher({});
    EXPECT_EQ(panel->frame(), Rect::make(180, 320, 640, 160));
}

TEST_F(CoordinatorFixture, TheSelectionIsClampedIntoTheList) {
    // Too large an index becomes the last one, a negative one becomes 0, and one in range is kept.
    // For an empty list the last index would be -1, so the stored value has to be 0 there.
    const struct {
        std::size_t windows;
        std::ptrdiff_t requested;
        std::ptrdiff_t stored;
    } rows[] = {{3, 7, 2}, {3, -1, 0}, {3, 1, 1}, {0, 4, 0}};
    for (const auto& row : rows) {
        coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(row.windows)), row.requested);
        EXPECT_EQ(coordinator->viewModel().selectedIndex(), row.stored)
            << row.windows << " " << row.requested;
    }
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 0);
    // updateSelection() clamps as well, so a caller stepping past either end cannot leave an index
    // outside the list.
    coordinator->updateSelection(9);
    EXPECT_EQ(coordinator->viewModel().selectedIndex(), 2);
    coordinator->updateSelection(-3);
    EXPECT_EQ(coordinator->viewModel().selectedIndex(), 0);
}

TEST_F(CoordinatorFixture, AnEmptyListShowsAOneCardPanel) {
    // A default-constructed list counts as no windows. The layout still uses one column and one
    // row, 240 x 197, so neither the size nor the column count falls to zero.
    coordinator->presentSwitcher({}, 0);
    EXPECT_EQ(panel->frame().size, (Size{240, 197}));
    EXPECT_TRUE(
        log->contains(LogCategory::overlay, LogLevel::info, "presented switcher: 0 windows, 1 columns"));
}

TEST_F(CoordinatorFixture, UpdatingTheSelectionLeavesFrameAndThumbnailRequestsAlone) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 0);
    const std::size_t calls = panel->calls().size();
    // A selection change must not touch the panel's frame or cancel and repeat captures. All three
    // requests stay open, and the image that arrives afterwards is still stored.
    coordinator->updateSelection(2);
    EXPECT_EQ(panel->calls().size(), calls);
    EXPECT_EQ(coordinator->pendingThumbnailRequestCount(), 3u);
    capture->answer(2, testing::solidImage({4, 3}, 1, 2, 3));
    EXPECT_TRUE(coordinator->viewModel().thumbnailsByWindowIdentifier().contains(2));
}

TEST_F(CoordinatorFixture, DismissWhileHiddenDoesNothing) {
    // Dismissing before anything was presented must not order out the panel or log a dismissal
    // that did not happen.
    coordinator->dismiss();
    EXPECT_THAT(panel->calls(), IsEmpty());
    EXPECT_THAT(log->texts(LogCategory::overlay), IsEmpty());
}

TEST_F(CoordinatorFixture, DismissOrdersOutClearsThumbnailsAndLauncherButKeepsTheWindows) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 1);
    // Window 1 is answered and window 2 left open, so the dismissal meets both a stored image,
    // which it clears, and a running request, whose later answer it must make harmless.
    capture->answer(1, testing::solidImage({4, 3}, 1, 2, 3));
    coordinator->dismiss();
    EXPECT_FALSE(coordinator->isPresented());
    EXPECT_EQ(panel->calls().back(), "orderOut");
    EXPECT_TRUE(coordinator->viewModel().thumbnailsByWindowIdentifier().empty());
    // The windows and the selection outlast the dismissal; only the images and the launcher's
    // content are cleared.
    EXPECT_EQ(coordinator->viewModel().windows().size(), 2u);
    EXPECT_EQ(coordinator->viewModel().selectedIndex(), 1);
    EXPECT_TRUE(log->contains(LogCategory::overlay, LogLevel::info, "dismissed switcher"));
    // A capture that finishes after the dismissal is dropped.
    capture->answer(2, testing::solidImage({4, 3}, 1, 2, 3));
    EXPECT_TRUE(coordinator->viewModel().thumbnailsByWindowIdentifier().empty());
}

TEST_F(CoordinatorFixture, LauncherPanelsAreSizedByTheirRowsAndClearTheCards) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 0);
    // One image is stored and two requests are still open when the launcher replaces the switcher.
    // The cards, the image and both requests must all go, or a late answer could bring an image
    // back under the launcher.
    capture->answer(1, testing::solidImage({4, 3}, 1, 2, 3));
    LauncherOverlayPresentation presentation{"Windows", "Search windows", "", {}, 0};
    coordinator->presentLauncher(presentation);
    EXPECT_EQ(panel->frame().size, (Size{640, 160}));
    EXPECT_TRUE(coordinator->viewModel().windows().empty());
    EXPECT_TRUE(coordinator->viewModel().thumbnailsByWindowIdentifier().empty());
    EXPECT_EQ(coordinator->pendingThumbnailRequestCount(), 0u);
    for (int item = 0; item < 8; ++item) {
        presentation.items.push_back({"item" + std::to_string(item), "Item", std::nullopt, nullptr});
    }
    coordinator->presentLauncher(presentation);
    // Eight items give a height of 440, centred at y 509.5 - 220. Launcher follows launcher here
    // with no dismissal, so the size is worked out afresh for each presentation.
    EXPECT_EQ(panel->frame(), Rect::make(756 - 320, 509.5 - 220, 640, 440));
    EXPECT_TRUE(coordinator->isPresented());

    coordinator->dismiss();
    // The launcher's content goes at the dismissal already, so the switcher presented next cannot
    // show it beside its cards.
    EXPECT_FALSE(coordinator->viewModel().launcherPresentation());
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 0);
    EXPECT_EQ(coordinator->viewModel().windows().size(), 2u);
    EXPECT_FALSE(coordinator->viewModel().launcherPresentation());
}

TEST_F(CoordinatorFixture, ThumbnailsAreKeptOnlyForListedWindowsAndNeverCapturedTwice) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 0);
    for (WindowIdentifier identifier : {1u, 2u, 3u}) {
        capture->answer(identifier, testing::solidImage({4, 3}, 1, 2, 3));
    }
    ASSERT_EQ(coordinator->viewModel().thumbnailsByWindowIdentifier().size(), 3u);
    // Forgets the first three requests, so that the final check sees only what the second
    // presentation asked for.
    capture->requested.clear();

    // Windows 2 and 3 stay (their images kept, no new capture); 1 goes; 4 is new.
    std::vector<SwitchableWindow> next = windowsNumbered(4);
    // Dropping the first of windows 1 to 4 leaves 2, 3 and 4: two with stored images, one without,
    // while window 1 is no longer listed.
    next.erase(next.begin());
    coordinator->presentSwitcher(shareSwitchableWindows(next), 0);
    const auto& thumbnails = coordinator->viewModel().thumbnailsByWindowIdentifier();
    EXPECT_FALSE(thumbnails.contains(1));
    EXPECT_TRUE(thumbnails.contains(2));
    EXPECT_TRUE(thumbnails.contains(3));
    EXPECT_THAT(capture->requested, ElementsAre(4u));
}

TEST_F(CoordinatorFixture, WithThumbnailsOffNothingIsCaptured) {
    // The preference changes after the coordinator was built and takes effect at the next
    // presentation. Nothing is requested at all, rather than requested and then ignored.
    setPreferences([](SwitcherPreferences& preferences) { preferences.thumbnailsEnabled = false; });
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 0);
    EXPECT_THAT(capture->requested, IsEmpty());
    EXPECT_FALSE(coordinator->viewModel().thumbnailsEnabled());
}

TEST_F(CoordinatorFixture, TheNextPresentationDropsTheResultsOfTheLastOne) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 0);
    // Cancels the first requests, asks again.
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 0);
    // Window 1 appears twice because its first request had stored no image when the second
    // presentation began; a window with a stored image would not be asked for again.
    EXPECT_THAT(capture->requested, ElementsAre(1u, 2u, 1u, 2u));
    capture->answer(1, testing::solidImage({4, 3}, 1, 2, 3));
    // Both requests of window 1 completed; only the current one stored its image and left the map.
    EXPECT_TRUE(coordinator->viewModel().thumbnailsByWindowIdentifier().contains(1));
    // The request still open is the current one for window 2. Had the outdated answer for window 1
    // been counted too, the map would no longer match the requests in progress.
    EXPECT_EQ(coordinator->pendingThumbnailRequestCount(), 1u);
}

TEST_F(CoordinatorFixture, AMissingThumbnailIsLoggedAndTheIconStays) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(1)), 0);
    // A null image means the capture produced nothing. The request still counts as finished, but
    // no empty entry goes into the map, so a lookup by window finds either an image or nothing.
    capture->answer(1, nullptr);
    EXPECT_TRUE(coordinator->viewModel().thumbnailsByWindowIdentifier().empty());
    EXPECT_EQ(coordinator->pendingThumbnailRequestCount(), 0u);
    EXPECT_TRUE(log->contains(LogCategory::overlay, LogLevel::debug,
                              "no thumbnail for window 1; keeping application-icon fallback"));
}

TEST_F(CoordinatorFixture, ACaptureThatAnswersAtOnceLeavesNoRequestBehind) {
    // With this service each task is complete before the caller can note it as pending. A request
    // noted only after its completion was handled would stay in the map for good, which the count
    // of 0 rules out.
    auto immediate = std::make_shared<SwitcherOverlayCoordinator>(
        std::make_shared<NoThumbnailCaptureService>(), preferences, screens, screens,
        [](std::shared_ptr<const SwitcherOverlayViewModel>) {
            return std::make_shared<SimulatedSwitcherOverlayPanel>();
        });
    immediate->presentSwitcher(shareSwitchableWindows(windowsNumbered(2)), 0);
    EXPECT_EQ(immediate->pendingThumbnailRequestCount(), 0u);
    EXPECT_EQ(log->count("no thumbnail for window 2; keeping application-icon fallback"), 1u);
}

// Answers at once from what it holds: an image for odd window numbers, none for even ones.
class ImmediateThumbnailCapture final : public WindowThumbnailCaptureService {
public:
    Task<ImageReference> captureThumbnail(const SwitchableWindow& window) override {
        return Task<ImageReference>::completed(
            window.windowIdentifier % 2 ? testing::solidImage({4, 3}, 1, 2, 3) : nullptr);
    }
};

// The images for the odd numbers among 1 to 20 arrive while the presentation is still being made.
// They must be gathered and set together: ten images, one change, instead of ten redraws. The even
// windows are each logged as missing.
TEST_F(CoordinatorFixture, PreviewsAtHandReachTheViewModelInOneChange) {
    auto immediate = std::make_shared<SwitcherOverlayCoordinator>(
        std::make_shared<ImmediateThumbnailCapture>(), preferences, screens, screens,
        [](std::shared_ptr<const SwitcherOverlayViewModel>) {
            return std::make_shared<SimulatedSwitcherOverlayPanel>();
        });
    // Declared before the subscription, and so destroyed after it, because the observer's lambda
    // writes to it by reference.
    int thumbnailChanges = 0;
    const Subscription observing =
        immediate->viewModel().observe([&](SwitcherOverlayViewModel::Property property) {
            // The comparison adds 1 for a change of the thumbnail map and 0 for any other
            // property.
            thumbnailChanges += property == SwitcherOverlayViewModel::Property::thumbnailsByWindowIdentifier;
        });
    immediate->presentSwitcher(shareSwitchableWindows(windowsNumbered(20)), 0);
    EXPECT_EQ(thumbnailChanges, 1);
    EXPECT_EQ(immediate->viewModel().thumbnailsByWindowIdentifier().size(), 10u);
    EXPECT_TRUE(immediate->viewModel().thumbnailsByWindowIdentifier().contains(19));
    EXPECT_EQ(immediate->pendingThumbnailRequestCount(), 0u);
    EXPECT_EQ(log->count("no thumbnail for window 20; keeping application-icon fallback"), 1u);
}

// Answers at once with the image it holds for a window, the same one until it is replaced.
class HeldThumbnailCapture final : public WindowThumbnailCaptureService {
public:
    Task<ImageReference> captureThumbnail(const SwitchableWindow& window) override {
        requested.push_back(window.windowIdentifier);
        // Indexing inserts an empty reference for a window not seen before, and the reference to
        // that slot lets the new image be kept in place. Later calls return the very same image,
        // so a repeated request brings no difference.
        ImageReference& image = images[window.windowIdentifier];
        if (!image) {
            image = testing::solidImage({4, 3}, 1, 2, 3);
        }
        return Task<ImageReference>::completed(image);
    }
    std::map<WindowIdentifier, ImageReference> images;
    std::vector<WindowIdentifier> requested;
};

// The panel keeps what it drew ahead: the view model must tell of every difference, and of nothing else.
TEST_F(CoordinatorFixture, APresentationOfWhatWasDrawnAheadTellsTheViewsOnlyWhatDiffers) {
    using Property = SwitcherOverlayViewModel::Property;
    // The capture returns the same reference each time, so a thumbnail notice in this test can
    // only come from an image that the test itself replaced.
    auto held = std::make_shared<HeldThumbnailCapture>();
    auto ahead = std::make_shared<SwitcherOverlayCoordinator>(
        held, preferences, screens, screens,
        [this](std::shared_ptr<const SwitcherOverlayViewModel>) { return panel; });
    std::vector<Property> told;
    const Subscription observing =
        ahead->viewModel().observe([&](Property property) { told.push_back(property); });
    const std::vector<SwitchableWindow> windows = windowsNumbered(5);

    // Drawn ahead and presented from lists of their own, as the rehearsal and the session make them.
    ahead->prepareSwitcherPresentation(shareSwitchableWindows(windows));
    EXPECT_FALSE(ahead->isPresented());
    EXPECT_EQ(panel->calls().back(), "drawContentAhead");
    EXPECT_EQ(ahead->viewModel().thumbnailsByWindowIdentifier().size(), 5u) << "left as drawn";
    // Drops the notices and requests of the preparation, so that what follows belongs to the
    // presentation alone.
    told.clear();
    held->requested.clear();
    // The list is a new one with equal windows, so silence about the windows shows that the
    // contents are compared and not the list's address. The previews are asked for again, but the
    // same references come back and nothing is told about them either.
    ahead->presentSwitcher(shareSwitchableWindows(windows), 1);
    EXPECT_THAT(told, ElementsAre(Property::launcherPresentation)) << "the launcher's absence is always told";
    EXPECT_THAT(held->requested, ElementsAre(1u, 2u, 3u, 4u, 5u))
        << "previews drawn ahead are asked for again";

    // The dismissal clears the images, so the content has to be prepared anew before the next
    // presentation can be compared with it.
    ahead->dismiss();
    ahead->prepareSwitcherPresentation(shareSwitchableWindows(windows));
    told.clear();
    // Window 3 gets a new title and window 4 a new image, both after the preparation. Each must be
    // told once, or the panel would go on showing what it drew ahead.
    std::vector<SwitchableWindow> changed = windows;
    changed[2].windowTitle = "Renamed";
    // The new image has the same size and colour as the old one, so the change is noticed by the
    // reference and not by the pixels.
    held->images[4] = testing::solidImage({4, 3}, 1, 2, 3); // window 4 was drawn in since
    ahead->presentSwitcher(shareSwitchableWindows(changed), 1);
    EXPECT_THAT(told, ElementsAre(Property::launcherPresentation, Property::windows,
                                  Property::thumbnailsByWindowIdentifier));
    EXPECT_EQ(ahead->viewModel().thumbnailsByWindowIdentifier().at(4), held->images[4]);

    // Presented again without drawing ahead in between, the previews it holds are not asked for.
    held->requested.clear();
    ahead->presentSwitcher(shareSwitchableWindows(changed), 1);
    EXPECT_THAT(held->requested, IsEmpty());
}

TEST_F(CoordinatorFixture, ACaptureFinishingAfterTheCoordinatorIsGoneTouchesNothing) {
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(1)), 0);
    // Releases the coordinator while its request is still open. The late answer must neither reach
    // the destroyed object nor log anything, and the end of the coordinator logs no dismissal.
    coordinator.reset();
    capture->answer(1, testing::solidImage({4, 3}, 1, 2, 3));
    EXPECT_THAT(log->texts(LogCategory::overlay), ElementsAre("presented switcher: 1 windows, 1 columns"));
}

// The coordinator over the capture service the application builds, on the simulated desktop: most
// previews are answered without a task there, the rest by a capture that takes virtual time.
struct CoordinatorOverCaptureServiceTest : ThumbnailCaptureFixture {
    std::shared_ptr<testing::FakeScreens> noScreens = std::make_shared<testing::FakeScreens>();
    std::shared_ptr<SwitcherOverlayCoordinator> coordinator = std::make_shared<SwitcherOverlayCoordinator>(
        service, std::make_shared<testing::FakePreferencesProvider>(), noScreens, noScreens,
        [](std::shared_ptr<const SwitcherOverlayViewModel>) {
            return std::make_shared<SimulatedSwitcherOverlayPanel>();
        });
    // Stands before the subscription so that it outlives it; the coordinator stands before both,
    // because its view model is what is observed.
    int thumbnailChanges = 0;
    Subscription observing =
        coordinator->viewModel().observe([this](SwitcherOverlayViewModel::Property property) {
            thumbnailChanges += property == SwitcherOverlayViewModel::Property::thumbnailsByWindowIdentifier;
        });
};

TEST_F(CoordinatorOverCaptureServiceTest, CachedPreviewsArriveInOneChangeAndTheOthersAfterTheirCapture) {
    const SwitchableWindow first = addWindow("First", Rect::make(0, 0, 800, 600)),
                           second = addWindow("Second", Rect::make(0, 0, 800, 600)),
                           third = addWindow("Third", Rect::make(0, 0, 800, 600));
    // Requesting the first two windows up front puts their previews in the service's cache, at the
    // cost of two captures. The third window is left uncached on purpose.
    const ImageReference firstPreview = request(first), secondPreview = request(second);
    // Stops the test here if a preview is missing, since the comparison with the view model's map
    // below needs two real images.
    ASSERT_TRUE(firstPreview && secondPreview);

    coordinator->presentSwitcher(shareSwitchableWindows({first, second, third}), 0);
    EXPECT_EQ(thumbnailChanges, 1);
    // The map must hold the very references returned earlier, which shows that the presentation
    // used the cache instead of capturing again.
    EXPECT_EQ(coordinator->viewModel().thumbnailsByWindowIdentifier(),
              (ThumbnailsByWindowIdentifier{{first.windowIdentifier, firstPreview},
                                            {second.windowIdentifier, secondPreview}}));
    EXPECT_EQ(coordinator->pendingThumbnailRequestCount(), 1u);

    // Lets the third window's capture finish in virtual time. It brings a second change of its own
    // and raises the capture count to 3: two from the preparation and one from the presentation.
    loop->advance(1.0);
    EXPECT_EQ(thumbnailChanges, 2);
    EXPECT_EQ(coordinator->viewModel().thumbnailsByWindowIdentifier().at(third.windowIdentifier),
              service->thumbnailCache().cachedImage(third.windowIdentifier));
    EXPECT_EQ(coordinator->pendingThumbnailRequestCount(), 0u);
    EXPECT_EQ(capture->captureCount(), 3u);
}

TEST_F(CoordinatorOverCaptureServiceTest, AfterRevocationACachedPreviewIsNotHandedOut) {
    const SwitchableWindow cached = addWindow("Cached", Rect::make(0, 0, 800, 600)),
                           uncached = addWindow("Uncached", Rect::make(0, 0, 800, 600));
    ASSERT_NE(request(cached), nullptr);
    // Permission is withdrawn after one preview was cached. The permission has to count before the
    // cache does, or the stored picture would still be shown.
    desktop->setScreenRecordingGranted(false);
    // Removes the lines of the preparing request, since the whole log is compared record by record
    // below.
    log->clear();

    coordinator->presentSwitcher(shareSwitchableWindows({cached, uncached}), 0);
    loop->advance(1.0);
    EXPECT_TRUE(coordinator->viewModel().thumbnailsByWindowIdentifier().empty());
    EXPECT_EQ(thumbnailChanges, 0);
    EXPECT_EQ(coordinator->pendingThumbnailRequestCount(), 0u);
    // The single capture is the one made before the permission was withdrawn; the presentation
    // adds none for either window.
    EXPECT_EQ(capture->captureCount(), 1u);
    // Each window's two lines, in the order of the cards, before the presentation's own.
    std::vector<LogRecord> expected;
    for (const SwitchableWindow& window : {cached, uncached}) {
        const std::string identifier = std::to_string(window.windowIdentifier);
        expected.push_back(
            {LogCategory::thumbnailCapture, LogLevel::debug,
             "Screen Recording permission absent; skipping thumbnail for window " + identifier});
        expected.push_back({LogCategory::overlay, LogLevel::debug,
                            "no thumbnail for window " + identifier + "; keeping application-icon fallback"});
    }
    // Has to be an assertion that stops the test: the next line steps back from the end of the
    // records, which needs at least one. The extra record is the presentation's own line, left out
    // of the comparison.
    ASSERT_EQ(log->records().size(), expected.size() + 1);
    EXPECT_EQ(std::vector<LogRecord>(log->records().begin(), log->records().end() - 1), expected);
}

TEST_F(CoordinatorFixture, PreferencesAreCopiedAtEachPresentation) {
    // Set after the coordinator was built, so the expected layout shows that the preferences are
    // read when presenting.
    setPreferences([](SwitcherPreferences& preferences) {
        preferences.overlayLayoutStyle = SwitcherOverlayLayoutStyle::grid;
        preferences.cardSize = SwitcherCardSize::large;
    });
    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(25)), 0);
    EXPECT_EQ(coordinator->viewModel().layoutStyle(), SwitcherOverlayLayoutStyle::grid);
    EXPECT_EQ(coordinator->viewModel().cardSize(), SwitcherCardSize::large);
    // Twenty-five windows in four columns need seven rows, the last with a single card. The
    // frame's height of 646 covers only the three rows shown, and its width of 1116 gives x 756 -
    // 558.
    EXPECT_EQ(coordinator->viewModel().columnCount(), 4);
    // Seven rows of large cards, of which the 945-point visible frame holds three.
    EXPECT_EQ(panel->frame(), Rect::make(756 - 558, 509.5 - 323, 1116, 646));
}

// Writes down what it is told, and can add another observer or end itself while being told.
struct JournalingObserver final : SwitcherOverlayObserver {
    explicit JournalingObserver(std::string name, std::vector<std::string>& journal)
        : name(std::move(name)), journal(journal) {}
    void switcherPresented(const SharedSwitchableWindows& windows, std::ptrdiff_t selectedIndex) override {
        journal.push_back(name + " switcher " + std::to_string(windowsOf(windows).size()) + " @" +
                          std::to_string(selectedIndex));
        if (onPresented) {
            // The callback is taken out before it runs, so it runs once even if it leads to
            // another presentation. The entry is already written by then, which keeps this
            // observer's line ahead of anything the callback causes.
            std::exchange(onPresented, {})();
        }
    }
    void selectionUpdated(std::ptrdiff_t selectedIndex) override {
        journal.push_back(name + " selection " + std::to_string(selectedIndex));
    }
    void launcherPresented(const LauncherOverlayPresentation& presentation) override {
        journal.push_back(name + " launcher \"" + presentation.searchQuery + "\"");
    }
    void dismissed() override { journal.push_back(name + " dismissed"); }

    std::string name;
    // Held by reference, so the journal must outlive the observers; the test declares it first for
    // that reason.
    std::vector<std::string>& journal;
    std::function<void()> onPresented;
};

// Observers are told each change after the panel has it, in the order they were added, a dismissal
// only of what was presented, and never after they are gone; one added while the others are told is
// told from the next change on.
TEST_F(CoordinatorFixture, ObserversAreToldWhatWasPresentedInTheOrderTheyWereAdded) {
    std::vector<std::string> journal;
    auto first = std::make_shared<JournalingObserver>("first", journal);
    auto second = std::make_shared<JournalingObserver>("second", journal);
    auto late = std::make_shared<JournalingObserver>("late", journal);
    coordinator->addObserver(first);
    coordinator->addObserver(second);
    // Adds an observer in the middle of the round of calls. The list of observers may grow while
    // it is being walked, the second observer must still be told, and the new one must not hear of
    // this presentation.
    first->onPresented = [&] {
        EXPECT_EQ(panel->calls().back(), "orderFrontRegardless") << "the panel is told first";
        coordinator->addObserver(late);
    };

    coordinator->presentSwitcher(shareSwitchableWindows(windowsNumbered(3)), 1);
    coordinator->updateSelection(2);
    coordinator->dismiss();
    coordinator->dismiss(); // nothing presented: nothing to tell
    // Drops the test's pointer, the last owner of this observer. That its entries stop here shows
    // that the coordinator does not keep its observers alive and passes over those that are gone.
    second.reset();
    coordinator->presentLauncher(LauncherOverlayPresentation{"Windows", "Search", "fli", {}, 0});
    EXPECT_THAT(journal,
                ElementsAre("first switcher 3 @1", "second switcher 3 @1", "first selection 2",
                            "second selection 2", "late selection 2", "first dismissed", "second dismissed",
                            "late dismissed", "first launcher \"fli\"", "late launcher \"fli\""));
}

} // namespace
} // namespace wendlo
