/*
 * Checks how window previews are captured, shared, cached, sized and refused, against a fake
 * desktop and a capture platform that counts its calls. A request passes the permission check,
 * then the cache, then joins a capture already running or starts one, which needs an inventory of
 * windows before its screenshot. Inventory and screenshot take time on the fixture's loop, so a
 * task completes as the test advances that loop. Images are compared by reference: the same object
 * means a shared or cached capture, a different one a new capture. Most tests therefore use a
 * window once, or count captures to tell where an answer came from.
 */
#include "ThumbnailCaptureFixture.h"
#include "support/FakeSwitcherServices.h"

#include <gmock/gmock.h>
#include <map>
#include <vector>

namespace wendlo {
namespace {

using ::testing::ElementsAre;
using Service = ScreenCaptureKitWindowThumbnailCaptureService;
using ThumbnailCaptureServiceTest = ThumbnailCaptureFixture;

// A 16:9 frame wider than any card's preview, so its captures have to be scaled down.
const Rect wide = Rect::make(0, 0, 1920, 1080);

// An image is fresh while it is younger than three seconds: at 3 seconds less one latency it is
// still served, at exactly 3 it is captured again.
TEST_F(ThumbnailCaptureServiceTest, ASecondRequestWithinThreeSecondsIsServedFromTheCache) {
    const SwitchableWindow window = addWindow("Editor", wide);
    const ImageReference first = request(window);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(capture->captureCount(), 1u);

    loop->advance(3.0 - latency); // stored once the screenshot came, one latency after the request
    Task<ImageReference> cached = service->captureThumbnail(window);
    ASSERT_TRUE(cached.isCompleted()); // answered at once, without the platform
    EXPECT_EQ(*cached.result(), first);
    EXPECT_EQ(capture->captureCount(), 1u);

    loop->advance(latency); // now exactly 3 seconds old: captured again
    const ImageReference again = request(window);
    EXPECT_EQ(capture->captureCount(), 2u);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
}

TEST_F(ThumbnailCaptureServiceTest, ConcurrentRequestsForOneWindowShareOneCapture) {
    const SwitchableWindow window = addWindow("Editor", wide);
    Task<ImageReference> first = service->captureThumbnail(window);
    Task<ImageReference> second = service->captureThumbnail(window);
    // Counted before the loop has run: the first call registers its capture at once, which is what
    // lets the second one join it.
    EXPECT_EQ(service->inFlightCaptureCount(), 1u);
    loop->advance(1.0);
    ASSERT_TRUE(first.isCompleted() && second.isCompleted());
    EXPECT_EQ(capture->captureCount(), 1u);
    ASSERT_NE(*first.result(), nullptr);
    EXPECT_EQ(*first.result(), *second.result());
    // A finished capture leaves the list, so a later request cannot join one that is already over.
    EXPECT_EQ(service->inFlightCaptureCount(), 0u);
}

TEST_F(ThumbnailCaptureServiceTest, TenWindowsRequestedTogetherShareOneInventory) {
    std::vector<SwitchableWindow> windows;
    // Two windows more than are requested at first. All twelve exist before the inventory is
    // taken, so the last two can be found in it later.
    for (int index = 0; index < 12; ++index) {
        windows.push_back(addWindow("Window " + std::to_string(index), wide));
    }
    std::vector<Task<ImageReference>> tasks;
    for (int index = 0; index < 10; ++index) {
        tasks.push_back(service->captureThumbnail(windows[index]));
    }
    loop->advance(1.0);
    // Ten screenshots but one inventory: the requests wait together for the first one's answer.
    EXPECT_EQ(capture->shareableContentRequestCount(), 1u);
    EXPECT_EQ(capture->captureCount(), 10u);
    for (const Task<ImageReference>& task : tasks) {
        ASSERT_TRUE(task.isCompleted());
        EXPECT_NE(*task.result(), nullptr);
    }
    // Within 2 seconds the next capture reuses the inventory; afterwards it asks again.
    loop->advance(0.5); // 1.5 s after the inventory
    // This window has no cached image, so the request really needs the inventory, and the
    // unchanged count shows that the old one served.
    EXPECT_NE(request(windows[10]), nullptr);
    EXPECT_EQ(capture->shareableContentRequestCount(), 1u);
    // 1.5 + 0.6 = 2.1 seconds since the inventory, past its two seconds.
    loop->advance(0.6);
    EXPECT_NE(request(windows[11]), nullptr);
    EXPECT_EQ(capture->shareableContentRequestCount(), 2u);
}

TEST_F(ThumbnailCaptureServiceTest, WithoutScreenRecordingNothingIsHandedOutNotEvenAFreshCachedImage) {
    const SwitchableWindow window = addWindow("Editor", wide);
    const ImageReference cached = request(window);
    ASSERT_NE(cached, nullptr);

    desktop->setScreenRecordingGranted(false);
    // Drops earlier lines, so what is compared below comes from the refused request alone.
    log->clear();
    EXPECT_EQ(request(window), nullptr);
    ASSERT_THAT(log->texts(LogCategory::thumbnailCapture),
                ElementsAre("Screen Recording permission absent; skipping thumbnail for window " +
                            std::to_string(window.windowIdentifier)));
    EXPECT_EQ(log->records().front().level, LogLevel::debug);

    desktop->setScreenRecordingGranted(true);
    // The refusal withheld the cached image without discarding it: once the grant is back, the
    // same object is served with no second capture.
    EXPECT_EQ(request(window), cached);
    EXPECT_EQ(capture->captureCount(), 1u);
}

// A caller that is answered here asks no further: an answer while a capture is still to come would
// lose that preview, and a cached one after revocation would hand it out.
TEST_F(ThumbnailCaptureServiceTest, AnswersAtOnceOnlyWhatNeedsNoWaiting) {
    const SwitchableWindow window = addWindow("Editor", wide);
    // Three answers are possible: nullopt means a capture has to be awaited, an empty reference is
    // a final "nothing", and an image is served from the cache.
    EXPECT_EQ(service->immediateThumbnail(window), std::nullopt) << "never captured";
    Task<ImageReference> running = service->captureThumbnail(window);
    EXPECT_EQ(service->immediateThumbnail(window), std::nullopt) << "being captured";
    loop->advance(1.0);
    ASSERT_TRUE(running.isCompleted());
    const ImageReference captured = *running.result();
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(service->immediateThumbnail(window), captured);
    EXPECT_EQ(capture->captureCount(), 1u);
    EXPECT_THAT(log->texts(), ElementsAre());

    desktop->setScreenRecordingGranted(false);
    // An optional that holds an empty reference, which is not the same as nullopt: the caller is
    // told that waiting would bring nothing. The cached image is still fresh here, so the
    // permission must have been looked at first.
    EXPECT_EQ(service->immediateThumbnail(window), ImageReference()) << "the grant comes before the cache";
    ASSERT_EQ(log->records().size(), 1u);
    EXPECT_EQ(log->records().front(),
              (LogRecord{LogCategory::thumbnailCapture, LogLevel::debug,
                         "Screen Recording permission absent; skipping thumbnail for window " +
                             std::to_string(window.windowIdentifier)}));

    desktop->setScreenRecordingGranted(true);
    // Advancing by the whole time to live is enough, because an image of exactly that age no
    // longer counts as fresh.
    loop->advance(Service::thumbnailTimeToLive);
    EXPECT_EQ(service->immediateThumbnail(window), std::nullopt) << "expired";
    EXPECT_EQ(capture->captureCount(), 1u) << "asking at once never starts a capture";
    EXPECT_EQ(service->inFlightCaptureCount(), 0u);
}

TEST_F(ThumbnailCaptureServiceTest, EveryFailureYieldsNothingWithItsOneDebugLine) {
    // Each window fails at a different stage: the first is missing from the inventory, the second
    // is half a point wide, and the third gets as far as the screenshot.
    const SwitchableWindow minimised = addWindow("Minimised", wide, true);
    const SwitchableWindow thin = addWindow("Thin", Rect::make(0, 0, 0.5, 300));
    const SwitchableWindow failing = addWindow("Failing", wide);
    capture->setCaptureFails(failing.windowIdentifier, true);

    EXPECT_EQ(request(minimised), nullptr);
    EXPECT_EQ(request(thin), nullptr);
    EXPECT_EQ(request(failing), nullptr);
    auto id = [](const SwitchableWindow& window) { return std::to_string(window.windowIdentifier); };
    // The lines are compared in order, so they must follow the order of the three requests, with
    // one line for each.
    EXPECT_THAT(log->texts(LogCategory::thumbnailCapture),
                ElementsAre("Window " + id(minimised) +
                                " absent from shareable content (likely minimized); no thumbnail",
                            "Window " + id(thin) + " has a degenerate frame; no thumbnail",
                            "SCScreenshotManager capture failed for window " + id(failing)));
    for (const LogRecord& record : log->records()) {
        EXPECT_EQ(record.level, LogLevel::debug);
    }
    EXPECT_EQ(capture->captureCount(), 1u); // only the failing window got as far as a screenshot
    // Failures leave no entry behind, which is why the request below reaches the platform again
    // instead of being given an empty cached answer.
    EXPECT_EQ(service->thumbnailCache().entryCount(), 0u);

    // Nothing is retried by itself, and a failure is not remembered: the next request tries again.
    capture->setCaptureFails(failing.windowIdentifier, false);
    EXPECT_NE(request(failing), nullptr);
}

TEST_F(ThumbnailCaptureServiceTest, AOnePointWindowIsCapturedAtTheScreensScale) {
    const SwitchableWindow tiny = addWindow("Tiny", Rect::make(10, 10, 1, 1));
    const ImageReference image = request(tiny);
    ASSERT_NE(image, nullptr);
    // One point at a screen scale of 2 makes two pixels each way, while the image keeps its size
    // of one point.
    EXPECT_EQ(capture->lastConfiguration().pixelWidth, 2);
    EXPECT_EQ(capture->lastConfiguration().pixelHeight, 2);
    EXPECT_FALSE(capture->lastConfiguration().showsCursor);
    EXPECT_EQ(image->size, (Size{1, 1}));
}

TEST_F(ThumbnailCaptureServiceTest, AWideWindowIsCapturedAtCardSize) {
    const ImageReference image = request(addWindow("Wide", wide));
    ASSERT_NE(image, nullptr);
    // Asked for at the largest card's preview size, at the same density and aspect ratio, and kept so.
    EXPECT_EQ(capture->lastConfiguration().pixelWidth, 480);
    // The width of 1920 is fitted to 240 points, the height follows as 1080 * 240 / 1920 = 135,
    // and scale 2 doubles both to 480 x 270 pixels.
    EXPECT_EQ(capture->lastConfiguration().pixelHeight, 270);
    EXPECT_EQ(image->size, (Size{240, 135}));
    EXPECT_EQ(image->pixelWidth, 480);
    EXPECT_EQ(image->pixelHeight, 270);
    EXPECT_EQ(image->rgbaPixels.size(), 480u * 270 * 4);
}

// With preferences the captures are taken at the preview area of the cards they choose, so that the
// overlay shows them as they are.
TEST_F(ThumbnailCaptureServiceTest, WithPreferencesAWindowIsCapturedAtTheChosenCardsPreviewSize) {
    auto preferences = std::make_shared<testing::FakePreferencesProvider>();
    // The point size follows from the rounded pixels. For the small card, 140 points wide, the
    // height is 78.75 points or 157.5 pixels, rounded to 158, which is 79 points. For the medium
    // one 101.25 points make 202.5 pixels, rounded to 203, hence 101.5.
    struct Case {
        SwitcherCardSize cardSize;
        int pixelWidth, pixelHeight;
        Size pointSize;
    };
    const SwitchableWindow window = addWindow("Wide", wide);
    // Previews of 140 x 88, 180 x 113 and 240 x 150 points, a 16:9 window fitted to their width.
    for (const Case& expected : {Case{SwitcherCardSize::small, 280, 158, {140, 79}},
                                 Case{SwitcherCardSize::medium, 360, 203, {180, 101.5}},
                                 Case{SwitcherCardSize::large, 480, 270, {240, 135}}}) {
        preferences->modifyPreferences(
            [&](SwitcherPreferences& value) { value.cardSize = expected.cardSize; });
        // A new service for each card size starts with an empty cache. The old one would still
        // hold this window's image at the previous size and hand that out.
        service = std::make_shared<Service>(
            capture, loop->clock(), [this] { return mainScreenScale; }, preferences);
        const ImageReference image = request(window);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(capture->lastConfiguration().pixelWidth, expected.pixelWidth);
        EXPECT_EQ(capture->lastConfiguration().pixelHeight, expected.pixelHeight);
        EXPECT_EQ(image->size, expected.pointSize);
    }
}

TEST_F(ThumbnailCaptureServiceTest, ANarrowWindowSmallerThanACardIsKeptAsCaptured) {
    // The service asks for the scale through a callback, so setting it before the request is
    // enough. At 1.0 points and pixels are equal, and a frame 200 wide, below the 240 of a large
    // preview, is not enlarged.
    mainScreenScale = 1.0;
    const ImageReference image = request(addWindow("Narrow", Rect::make(0, 0, 200, 120)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(capture->lastConfiguration().pixelWidth, 200);
    EXPECT_EQ(capture->lastConfiguration().pixelHeight, 120);
    EXPECT_EQ(image->size, (Size{200, 120}));
    EXPECT_EQ(image->pixelWidth, 200);
}

TEST_F(ThumbnailCaptureServiceTest, AFailedInventoryKeepsTheOlderOneOnlyWhileItIsYoungerThanTwoSeconds) {
    // All four are added before the first inventory, so the second is found in it. Each is
    // requested once, so no answer can come from the image cache.
    const SwitchableWindow first = addWindow("First", wide), second = addWindow("Second", wide),
                           third = addWindow("Third", wide), fourth = addWindow("Fourth", wide);
    request(first);
    EXPECT_EQ(capture->shareableContentRequestCount(), 1u);

    capture->setShareableContentFails(true);
    loop->advance(1.5);
    EXPECT_NE(request(second), nullptr); // the inventory is still fresh: not asked
    EXPECT_EQ(capture->shareableContentRequestCount(), 1u);

    // Now 2.1 seconds after the inventory: it has to be asked for again, and that request fails.
    loop->advance(0.6);
    log->clear();
    EXPECT_EQ(request(third), nullptr);
    EXPECT_EQ(capture->shareableContentRequestCount(), 2u);
    EXPECT_THAT(log->texts(LogCategory::thumbnailCapture),
                ElementsAre("Shareable content enumeration failed"));

    // The failure did not refresh the old inventory, which is too old now: the next capture asks again.
    capture->setShareableContentFails(false);
    // Had the failure renewed the old inventory's age, this request would have used it and the
    // count would have stayed at 2.
    EXPECT_NE(request(fourth), nullptr);
    EXPECT_EQ(capture->shareableContentRequestCount(), 3u);
}

TEST_F(ThumbnailCaptureServiceTest, RequestsWaitingOnAFailingInventoryAllGetNothingFromOneRequest) {
    capture->setShareableContentFails(true);
    // Neither task has run to its end when the second is started, so both depend on the same
    // failing inventory. Each gets an empty image, and the failure is logged once rather than once
    // per window.
    Task<ImageReference> first = service->captureThumbnail(addWindow("A", wide));
    Task<ImageReference> second = service->captureThumbnail(addWindow("B", wide));
    loop->advance(1.0);
    EXPECT_EQ(capture->shareableContentRequestCount(), 1u);
    EXPECT_EQ(*first.result(), nullptr);
    EXPECT_EQ(*second.result(), nullptr);
    EXPECT_EQ(log->count("Shareable content enumeration failed"), 1u);
}

// The overlay's side of a request: a task per card that drops its answer once cancelled.
Task<void> presentThumbnail(std::shared_ptr<WindowThumbnailCaptureService> service, SwitchableWindow window,
                            std::map<WindowIdentifier, ImageReference>& shown) {
    // The coroutine holds its own copies of the service and the window, since it goes on after its
    // caller has returned. The map is held by reference and must outlive the task.
    ImageReference image = co_await service->captureThumbnail(window);
    // Asked after the wait, not before: a cancellation during the capture lets the capture finish
    // and drops just the answer.
    const bool cancelled = co_await taskCancellationRequested();
    if (cancelled || !image) {
        co_return;
    }
    shown[window.windowIdentifier] = image;
}

TEST_F(ThumbnailCaptureServiceTest,
       APresentationCancelledByTheNextDropsItsResultsButTheCaptureFillsTheCache) {
    const SwitchableWindow window = addWindow("Editor", wide), other = addWindow("Other", wide);
    std::map<WindowIdentifier, ImageReference> firstShown, secondShown;
    Task<void> first = presentThumbnail(service, window, firstShown);
    // Lets the first presentation reach its wait, so that the cancellation meets a capture already
    // under way.
    loop->runUntilIdle();
    first.cancel(); // the next presentation replaces this one before the capture is done
    Task<void> second = presentThumbnail(service, window, secondShown);
    loop->advance(1.0);

    EXPECT_TRUE(firstShown.empty());
    ASSERT_TRUE(secondShown.contains(window.windowIdentifier));
    // The second presentation joined the capture the cancelled one had started, so one screenshot
    // served both.
    EXPECT_EQ(capture->captureCount(), 1u);
    EXPECT_EQ(service->thumbnailCache().cachedImage(window.windowIdentifier),
              secondShown[window.windowIdentifier]);

    // A cancelled presentation alone still leaves its capture in the cache.
    std::map<WindowIdentifier, ImageReference> abandoned;
    Task<void> third = presentThumbnail(service, other, abandoned);
    // Cancelled with no turn of the loop in between, and with no other presentation waiting for
    // this window.
    third.cancel();
    loop->advance(1.0);
    EXPECT_TRUE(abandoned.empty());
    EXPECT_NE(service->thumbnailCache().cachedImage(other.windowIdentifier), nullptr);
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores. No scale stands for no main screen, no expected value
// for a frame too small to capture.
struct DimensionsCase {
    const char* name;
    Rect frame;
    std::optional<double> scale;
    std::optional<Service::CaptureDimensions> expected;
};

class CaptureDimensionsTest : public ::testing::TestWithParam<DimensionsCase> {};

// These are the limits before a preview is fitted to a card: the full HD frame gives 960 x 540
// pixels here, while a request for it captures 480 x 270.
TEST_P(CaptureDimensionsTest, LimitsTheWidthTo480PointsAndRoundsPixelsHalfAwayFromZero) {
    EXPECT_EQ(Service::captureDimensions(GetParam().frame, GetParam().scale), GetParam().expected);
}

// Halves round up, so 1.25 points at scale 2 make 2.5 and then 3 pixels. A frame of 4800 x 1
// shrinks to 480 x 0.1 points, whose height would round to 0 and is raised to 1. Half a point at
// scale 2 would fill a pixel and is refused all the same, because the smallest size is judged in
// points.
INSTANTIATE_TEST_SUITE_P(
    Frames, CaptureDimensionsTest,
    ::testing::Values(
        DimensionsCase{"full_hd_at_scale_2", Rect::make(0, 0, 1920, 1080), 2.0, {{{480, 270}, 960, 540}}},
        DimensionsCase{
            "narrower_than_480_at_scale_1", Rect::make(5, 5, 300, 200), 1.0, {{{300, 200}, 300, 200}}},
        DimensionsCase{"exactly_480", Rect::make(0, 0, 480, 100), 2.0, {{{480, 100}, 960, 200}}},
        DimensionsCase{"no_main_screen_means_scale_2",
                       Rect::make(0, 0, 300, 200),
                       std::nullopt,
                       {{{300, 200}, 600, 400}}},
        DimensionsCase{"one_by_one_point", Rect::make(0, 0, 1, 1), 2.0, {{{1, 1}, 2, 2}}},
        DimensionsCase{"halves_round_up", Rect::make(0, 0, 1.25, 2.25), 2.0, {{{1.25, 2.25}, 3, 5}}},
        DimensionsCase{
            "tall_window_keeps_its_aspect", Rect::make(0, 0, 960, 4000), 1.0, {{{480, 2000}, 480, 2000}}},
        DimensionsCase{
            "very_flat_window_gets_one_pixel", Rect::make(0, 0, 4800, 1), 1.0, {{{480, 0.1}, 480, 1}}},
        DimensionsCase{"half_a_point_wide_is_degenerate", Rect::make(0, 0, 0.5, 300), 2.0, std::nullopt},
        DimensionsCase{"half_a_point_high_is_degenerate", Rect::make(0, 0, 300, 0.5), 2.0, std::nullopt},
        DimensionsCase{"empty_is_degenerate", Rect::make(0, 0, 0, 0), 2.0, std::nullopt},
        DimensionsCase{"not_a_number_is_degenerate", Rect::make(0, 0, std::nan(""), 300), 2.0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Preparing a desktop's previews at start takes them a few at a time, so the loop never waits behind
// all of them; a presentation's request meanwhile starts its window's capture at once.
TEST_F(ThumbnailCaptureServiceTest, PreparedPreviewsAreCapturedAFewAtATime) {
    std::vector<SwitchableWindow> windows;
    for (int index = 0; index < 10; ++index) {
        windows.push_back(addWindow("Window " + std::to_string(index), wide));
    }
    bool prepared = false;
    // The callback writes to a local variable, so the preparation has to end before the test does.
    service->prepareThumbnails(windows, [&] { prepared = true; });
    loop->runUntilIdle();
    // One latency brings the inventory, and half of another leaves the first screenshots
    // unfinished, so the number in flight is the limit itself.
    loop->advance(latency * 1.5); // the inventory, and the first few screenshots under way
    EXPECT_EQ(service->inFlightCaptureCount(),
              ScreenCaptureKitWindowThumbnailCaptureService::preparedCapturesAtOnce);
    // The last window is still waiting its turn in the preparation. Asking for it starts its
    // capture beyond the limit, hence one more in flight.
    const Task<ImageReference> asked = service->captureThumbnail(windows.back());
    loop->runUntilIdle();
    EXPECT_EQ(service->inFlightCaptureCount(),
              ScreenCaptureKitWindowThumbnailCaptureService::preparedCapturesAtOnce + 1);
    // The inventory is already there, so the requested window needs one more latency for its
    // screenshot.
    loop->advance(latency);
    EXPECT_TRUE(asked.isCompleted());
    // Ten latencies are enough for the remaining windows even if they were captured singly.
    loop->advance(latency * 10);
    EXPECT_TRUE(prepared);
    // The list includes the window that was also requested directly, so a preview asked for from
    // both sides ends up in the cache as well.
    for (const SwitchableWindow& window : windows) {
        EXPECT_TRUE(service->thumbnailCache().cachedImage(window.windowIdentifier)) << window.windowTitle;
    }
}

} // namespace
} // namespace wendlo
