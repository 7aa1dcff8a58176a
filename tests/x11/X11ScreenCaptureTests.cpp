/*
 * Exercises window capture on a live X desktop. A client process paints its window in one flat
 * colour, the test asks platform->screenCapture for a picture of it, and probe pixels are compared
 * with that colour. Answers arrive as tasks, so the helpers turn the run loop with runUntil until
 * the task completes, which also lets X events reach the model and the capture service. Later
 * tests change a window between two captures (minimise, resize, redraw, destroy) and use the
 * ForTesting counters and queries to tell a kept picture from a new server capture. A test must
 * wait for the model to show a change before it judges the pictures.
 */
#include "X11EngineTest.h"
#include "overlay/ScreenCaptureKitWindowThumbnailCaptureService.h"

#include <array>
#include <cstdio>

namespace wendlo::testing {
namespace {

using Rgba = std::array<int, 4>;

// Rows are packed without padding, four bytes to a pixel in the order red, green, blue, alpha. In
// an image 80 wide, the point (40, 30) starts at byte (30 * 80 + 40) * 4 = 9760. The point must
// lie inside the image, since the index is used as it is.
Rgba pixelAt(const Image& image, int x, int y) {
    const std::size_t offset = (std::size_t(y) * std::size_t(image.pixelWidth) + std::size_t(x)) * 4;
    return {image.rgbaPixels[offset], image.rgbaPixels[offset + 1], image.rgbaPixels[offset + 2],
            image.rgbaPixels[offset + 3]};
}

// Colours are compared as text so that a failed test prints them readably: blue becomes
// "3366cc/ff". Four channels of 0 to 255 take nine characters.
std::string describe(const Rgba& colour) {
    char text[32];
    std::snprintf(text, sizeof text, "%02x%02x%02x/%02x", colour[0], colour[1], colour[2], colour[3]);
    return text;
}

// These match the colour strings the tests pass to startWindow, such as "3366cc". A window started
// with six digits has no alpha of its own and must read as fully opaque.
constexpr Rgba blue{0x33, 0x66, 0xcc, 0xff};
constexpr Rgba orange{0xee, 0x88, 0x11, 0xff};
constexpr Rgba green{0x22, 0xaa, 0x44, 0xff};

class X11ScreenCaptureTest : public X11EngineTest {
protected:
    // One client with one window of `colour` ("rrggbb"), managed and held by the model.
    xcb_window_t startWindow(const std::string& title, const std::string& colour,
                             const std::string& geometry = "400x300+100+100",
                             std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments{"--window", "--title",    title,   "--colour",
                                           colour,     "--geometry", geometry};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const pid_t client = desktop->startClient(arguments);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a window. The steps after a failure therefore still run.
        EXPECT_GT(client, 0);
        EXPECT_TRUE(desktop->waitUntilManaged(client));
        const auto windows = desktop->windowsOf(client);
        EXPECT_EQ(windows.size(), 1u);
        // Tests dereference session->client(window) straight after this method returns, so the
        // model must hold the window by then.
        EXPECT_TRUE(waitForModel(windows));
        // The newest client is last, which lets a test stop the one it has just started through
        // clients.back().
        clients.push_back(client);
        return windows.empty() ? xcb_window_t{0} : windows.front();
    }

    // The tests below count on the first option leaving desktop windows out and on the second
    // leaving minimised ones out. By default a minimised window can thus be listed and the
    // wallpaper is not.
    ShareableContentReference inventory(ShareableContentOptions options = {true, false}) {
        const Task<ShareableContentReference> task = platform->screenCapture->shareableContent(options);
        EXPECT_TRUE(runUntil([&] { return task.isCompleted(); }));
        // The result is read only once the task has completed. A timeout has already been recorded
        // as a failure and gives null, which callers check before use.
        return task.isCompleted() ? *task.result() : nullptr;
    }

    // Returns a copy of the entry, so it outlives the inventory it was found in. An empty answer
    // means the window is not listed or the inventory did not arrive; the second case also fails
    // the test inside inventory().
    std::optional<ShareableWindow> listed(xcb_window_t window,
                                          ShareableContentOptions options = {true, false}) {
        const ShareableContentReference content = inventory(options);
        if (!content) {
            return std::nullopt;
        }
        for (const ShareableWindow& candidate : content->windows) {
            if (candidate.windowID == window) {
                return candidate;
            }
        }
        return std::nullopt;
    }

    ImageReference capture(xcb_window_t window, int pixelWidth, int pixelHeight) {
        // Only the identifier is filled in, so whatever else the service needs to know about the
        // window it must look up by itself.
        ShareableWindow target;
        target.windowID = window;
        const Task<ImageReference> task =
            platform->screenCapture->captureWindowImage(target, {pixelWidth, pixelHeight, false});
        EXPECT_TRUE(runUntil([&] { return task.isCompleted(); })) << "no answer for window " << window;
        // Null has two causes: no answer in time, which the line above records as a failure, and
        // an answer without a picture. A test expecting null therefore still demands that the
        // service answers.
        return task.isCompleted() ? *task.result() : nullptr;
    }

    // Every probe (corners, edges' middles, centre) shows `colour`.
    static void expectFilledWith(const ImageReference& image, const Rgba& colour) {
        // ASSERT leaves this helper but not the test that called it. Tests that go on to read the
        // image themselves must check it again.
        ASSERT_TRUE(image);
        // For 120 x 90 the last pixel is (119, 89) and the centre probe (59, 44). For a single
        // pixel both values are 0 and all six probes read the same point.
        const int right = image->pixelWidth - 1, bottom = image->pixelHeight - 1;
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{0, 0},
                                                                             {right, 0},
                                                                             {0, bottom},
                                                                             {right, bottom},
                                                                             {right / 2, bottom / 2},
                                                                             {right, bottom / 2}}) {
            EXPECT_EQ(describe(pixelAt(*image, x, y)), describe(colour)) << "at " << x << "," << y;
        }
    }

    std::vector<pid_t> clients;
};

// The window is 400 x 300, so the rows shrink it, distort it, copy it one to one and enlarge it.
// At 50 x 200 the corner probes would land on bars if the aspect ratio were kept, so the picture
// must be stretched over the whole requested size.
TEST_F(X11ScreenCaptureTest, CapturesAWindowAtTheRequestedPixelSizeInItsOwnColour) {
    EXPECT_TRUE(platform->screenCapture->preflightScreenCaptureAccess());
    const xcb_window_t window = startWindow("Blue", "3366cc");
    struct Row {
        const char* name;
        int width, height;
    };
    for (const Row& row : {Row{"card-sized", 120, 90}, Row{"other aspect", 50, 200},
                           Row{"same size", 400, 300}, Row{"enlarged", 800, 600}, Row{"one pixel", 1, 1}}) {
        SCOPED_TRACE(row.name);
        const ImageReference image = capture(window, row.width, row.height);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth, row.width);
        EXPECT_EQ(image->pixelHeight, row.height);
        EXPECT_EQ(image->size, (Size{double(row.width), double(row.height)}));
        // The buffer must be exactly as long as its pixels need, 120 * 90 * 4 = 43200 bytes for
        // the first row, because pixelAt assumes rows without padding.
        EXPECT_EQ(image->rgbaPixels.size(), std::size_t(row.width * row.height * 4));
        expectFilledWith(image, blue);
    }
    // Kept: later captures reuse the pixmap named at the first.
    EXPECT_EQ(platform->screenCapture->namedWindowCountForTesting(), 1u);
    // The window redirected to name its pixmap still shows on screen.
    const Rect frame = platform->session->client(window)->frame;
    // Ten pixels in from the frame's corner, so the probe reads the window's inside and not its
    // edge.
    EXPECT_EQ(desktop->screenPixel(int(frame.origin.x) + 10, int(frame.origin.y) + 10), 0x3366ccu);
}

TEST_F(X11ScreenCaptureTest, ReadsWindowsOfDepth32WithStraightAlpha) {
    struct Row {
        const char* name;
        const char* premultipliedPixel;
        Rgba expected;
    };
    // The eight digits are alpha, red, green and blue, with the colours already multiplied by
    // alpha. Red 0x33 at alpha 0x80 is 51 * 128 / 255 = 25.6, stored as 25 (0x19). Dividing back
    // gives 25 * 255 / 128 = 49.8, about 50 instead of 51, hence the tolerance below.
    for (const Row& row :
         {Row{"opaque", "ff3366cc", blue}, Row{"half transparent", "80193366", {0x33, 0x66, 0xcc, 0x80}}}) {
        SCOPED_TRACE(row.name);
        const xcb_window_t window = startWindow(row.name, row.premultipliedPixel);
        const ImageReference image = capture(window, 80, 60);
        ASSERT_TRUE(image);
        const Rgba centre = pixelAt(*image, 40, 30);
        for (std::size_t channel = 0; channel < 4; ++channel) {
            // Premultiplying at 8 bits loses up to two steps of a channel.
            EXPECT_NEAR(centre[channel], row.expected[channel], 2) << describe(centre);
        }
    }
}

TEST_F(X11ScreenCaptureTest, RefusesSizesNoPictureCanHave) {
    const xcb_window_t window = startWindow("Blue", "3366cc");
    // Each row has one impossible side beside a plausible one, so a single bad side must be enough
    // for a refusal. The window itself can be captured, which leaves the size as the reason for
    // the null.
    for (const auto& [width, height] :
         std::initializer_list<std::pair<int, int>>{{0, 10}, {10, -1}, {9000, 10}}) {
        EXPECT_FALSE(capture(window, width, height)) << width << " x " << height;
    }
}

// A window the size of a wall would cost the server a pixmap of its whole size: it is never
// redirected, gives nothing (its card keeps the application icon) and is said so once.
TEST_F(X11ScreenCaptureTest, AHugeWindowIsNotPreviewedAndSaysSoOnce) {
    // The sink has to be in place before the first capture: the message is written once, so a sink
    // installed later would miss it.
    const auto log = std::make_shared<RecordingLogSink>();
    const ScopedLogSink logScope(log);
    const xcb_window_t window = startWindow("Wall", "3366cc", "16000x16000+0+0", {"--placed"});
    EXPECT_FALSE(capture(window, 100, 100));
    EXPECT_FALSE(capture(window, 100, 100));
    // Zero shows that the size is checked before a pixmap is named. At four bytes a pixel, 16000 x
    // 16000 would take about a gigabyte.
    EXPECT_EQ(platform->screenCapture->namedWindowCountForTesting(), 0u);
    const std::string line =
        "window " + std::to_string(window) +
        " is 16000 x 16000 pixels, too large to preview; its card shows the application icon";
    EXPECT_EQ(log->count(line), 1u);
    // A window just within the limit is previewed; grown beyond it, it is let go at once.
    const xcb_window_t large = startWindow("Large", "ee8811", "4096x4096+0+0", {"--placed"});
    expectFilledWith(capture(large, 64, 64), orange);
    EXPECT_TRUE(platform->screenCapture->holdsPictureForTesting(large));
    desktop->resize(large, 8000, 8000);
    // No capture is requested while waiting, so the release must follow from the resize itself.
    // The size at which a window is let go thus lies above 4096 x 4096 and no higher than 8000 x
    // 8000.
    ASSERT_TRUE(runUntil([&] { return !platform->screenCapture->holdsPictureForTesting(large); }));
    // Giving up the picture is not enough: while the window stays redirected, the server keeps a
    // pixmap of its full size.
    EXPECT_FALSE(platform->screenCapture->isRedirectedForTesting(large));
}

TEST_F(X11ScreenCaptureTest, CapturesWindowsThatAreCoveredOrPartlyOffScreen) {
    // 200 of its 400 pixels lie beyond the right edge of the 1600-pixel screen.
    const xcb_window_t offScreen = startWindow("Off screen", "ee8811", "400x300+1400+100", {"--placed"});
    const xcb_window_t covered = startWindow("Covered", "3366cc", "300x200+100+100", {"--placed"});
    // Started last, so it lies on top. It spans 50 to 550 across and 50 to 450 down, which hides
    // the covered window (100 to 400, 100 to 300) completely. A capture that read the screen would
    // find green there.
    startWindow("Cover", "22aa44", "500x400+50+50", {"--placed"});
    const X11Client* offClient = platform->session->client(offScreen);
    ASSERT_TRUE(offClient);
    // Makes sure the window manager did not move the window back onto the screen, in which case
    // the capture below would prove nothing.
    ASSERT_GT(offClient->frame.origin.x + offClient->frame.size.width, 1600.0);

    const ImageReference whole = capture(offScreen, 400, 300);
    expectFilledWith(whole, orange);
    expectFilledWith(capture(covered, 150, 100), blue);
}

TEST_F(X11ScreenCaptureTest, AMinimizedWindowKeepsItsLastPicture) {
    const xcb_window_t window = startWindow("Minimised later", "22aa44");
    // This capture has to come before the minimising. An unmapped window has no pixmap that could
    // be named, so a picture must have been taken while it was still shown.
    expectFilledWith(capture(window, 200, 150), green);
    desktop->minimize(window);
    ASSERT_TRUE(runUntil([&] { return platform->session->client(window)->isMinimized(); }));

    const auto entry = listed(window);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->isOnScreen);
    // The same window, asked for with on-screen windows only, drops out of the list.
    EXPECT_FALSE(listed(window, {true, true}));
    // A different size from the 200 x 150 above, so the answer cannot be that earlier image handed
    // out again.
    expectFilledWith(capture(window, 100, 75), green);

    // Shown again, it has a new pixmap, named at the next capture.
    desktop->activate(window);
    ASSERT_TRUE(runUntil([&] { return !platform->session->client(window)->isMinimized(); }));
    // Mapping a redirected window gives it a new pixmap, while the old name keeps showing the old
    // contents. The held picture must therefore go before the next capture can show the window as
    // it is.
    ASSERT_TRUE(runUntil([&] { return !platform->screenCapture->holdsPictureForTesting(window); }));
    expectFilledWith(capture(window, 100, 75), green);
}

TEST_F(X11ScreenCaptureTest, AWindowMinimizedBeforeAnyCaptureIsLeftOutAndGivesNothing) {
    const xcb_window_t window = startWindow("Iconic", "3366cc", "400x300+100+100", {"--iconic"});
    // The model may hold the window before it knows its state, so the test waits for the minimised
    // state before asking.
    ASSERT_TRUE(runUntil([&] { return platform->session->client(window)->isMinimized(); }));
    EXPECT_FALSE(listed(window));
    EXPECT_FALSE(capture(window, 100, 75));
    EXPECT_EQ(platform->screenCapture->namedWindowCountForTesting(), 0u);
}

TEST_F(X11ScreenCaptureTest, ADestroyedWindowGivesNothingAndItsPixmapIsFreed) {
    const xcb_window_t window = startWindow("Short-lived", "3366cc");
    expectFilledWith(capture(window, 100, 75), blue);
    ASSERT_TRUE(platform->screenCapture->holdsPictureForTesting(window));
    // The client just started is the last in the list. Ending its process destroys its window.
    desktop->stopClient(clients.back());
    ASSERT_TRUE(runUntil([&] { return !platform->session->client(window); }));
    // Checked without a wait of its own: by the time the model has dropped the window, its picture
    // must be gone too.
    EXPECT_FALSE(platform->screenCapture->holdsPictureForTesting(window));
    EXPECT_FALSE(listed(window));
    EXPECT_FALSE(capture(window, 100, 75));
}

TEST_F(X11ScreenCaptureTest, AResizedWindowIsNamedAgainAtItsNewSize) {
    const xcb_window_t window = startWindow("Resized", "ee8811");
    expectFilledWith(capture(window, 100, 75), orange);
    desktop->resize(window, 240, 120);
    ASSERT_TRUE(runUntil([&] { return platform->session->client(window)->frame.size.width == 240.0; }));
    // Resizing a redirected window gives it a new pixmap, so the name of the 400 x 300 one has to
    // be dropped. Waiting for that keeps the capture below from reading the old pixmap.
    ASSERT_TRUE(runUntil([&] { return !platform->screenCapture->holdsPictureForTesting(window); }));
    expectFilledWith(capture(window, 240, 120), orange);
    EXPECT_TRUE(platform->screenCapture->holdsPictureForTesting(window));
}

// A window nobody drew in since its last capture answers with that capture, without asking the
// server; drawing in it (here: its background changed and cleared by another client) makes the next
// request a capture again, and the window is captured again in the background once it is quiet.
TEST_F(X11ScreenCaptureTest, AnUnchangedWindowAnswersWithItsLastCaptureUntilItIsDrawnIn) {
    const xcb_window_t window = startWindow("Kept", "3366cc");
    const ImageReference first = capture(window, 100, 75);
    expectFilledWith(first, blue);
    // The first redirection draws the window whole; its own refresh settles that.
    ASSERT_TRUE(runUntil([&] { return capture(window, 100, 75) == capture(window, 100, 75); }));
    const ImageReference settled = capture(window, 100, 75);
    // Taken after the picture has settled, so that any later increase comes from the steps that
    // follow.
    const std::size_t captures = platform->screenCapture->serverCaptureCountForTesting();
    EXPECT_EQ(capture(window, 100, 75), settled);
    EXPECT_EQ(platform->screenCapture->serverCaptureCountForTesting(), captures);
    EXPECT_NE(capture(window, 80, 60), settled) << "another size is another capture";

    const std::uint32_t orangePixel = 0xee8811;
    xcb_change_window_attributes(desktop->connection(), window, XCB_CW_BACK_PIXEL, &orangePixel);
    // A new background pixel alone repaints nothing; clearing does. Width and height 0 mean the
    // whole rest of the window, and the first 0 asks for no Expose events, so the client is not
    // told to paint its own colour back.
    xcb_clear_area(desktop->connection(), 0, window, 0, 0, 0, 0);
    xcb_flush(desktop->connection());
    // Refreshed in the background: the next request finds the new picture at once.
    ASSERT_TRUE(runUntil([&] {
        // The 80 x 60 request above added one capture, so more than captures + 1 means a
        // background refresh has run. With captures at 3 that request makes 4 and the refresh 5.
        // The count is tested first because calling capture() earlier could itself cause the
        // capture being waited for.
        return platform->screenCapture->serverCaptureCountForTesting() > captures + 1 &&
               describe(pixelAt(*capture(window, 80, 60), 40, 30)) == describe(orange);
    }));
    expectFilledWith(capture(window, 100, 75), orange);
}

// A window that draws all the time while nobody asks for it (a terminal running a busy program
// while the switcher is not shown) is captured a few times in the background, not once per drawing,
// and then let go; asked again, it is named again and shows what it shows now. Let go and minimised,
// it still shows its last capture.
TEST_F(X11ScreenCaptureTest, AWindowThatKeepsDrawingUnaskedIsCapturedAFewTimesAndThenLetGo) {
    // Set here so that the window is let go well within the time the two loops below allow.
    platform->screenCapture->setLetGoUnrequestedAfterForTesting(1.0);
    const xcb_window_t window = startWindow("Busy", "3366cc");
    expectFilledWith(capture(window, 100, 75), blue);
    const std::size_t captures = platform->screenCapture->serverCaptureCountForTesting();
    int drawings = 0;
    // Each call paints the whole window once from another connection. The count of calls serves
    // both the colour choice and the comparison at the end.
    const auto draw = [&](std::uint32_t pixel) {
        xcb_change_window_attributes(desktop->connection(), window, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(desktop->connection(), 0, window, 0, 0, 0, 0);
        xcb_flush(desktop->connection());
        ++drawings;
    };
    ASSERT_TRUE(runUntil(
        [&] {
            // The first call finds drawings at 0 and paints green over the blue window, the next
            // paints blue, and so on, so each drawing changes the contents.
            draw(drawings % 2 ? 0x3366cc : 0x22aa44);
            // The loop must not call capture(), since a request would count as interest in the
            // window.
            return !platform->screenCapture->holdsPictureForTesting(window);
        },
        10000));
    const std::size_t background = platform->screenCapture->serverCaptureCountForTesting() - captures;
    EXPECT_LE(background, std::size_t(X11ScreenCapture::refreshesWhileUnrequested) + 1);
    // With 3 background captures, for example, there must have been more than 30 drawings.
    EXPECT_GT(drawings, int(background) * 10) << "one capture for many drawings";

    EXPECT_FALSE(platform->screenCapture->isRedirectedForTesting(window));
    // The last capture was blue or green, so orange below can only come from a new one.
    draw(0xee8811);
    expectFilledWith(capture(window, 100, 75), orange);
    EXPECT_TRUE(platform->screenCapture->holdsPictureForTesting(window));

    // Let go again, then minimised: the last capture answers.
    ASSERT_TRUE(runUntil(
        [&] {
            draw(drawings % 2 ? 0x3366cc : 0xee8811);
            return !platform->screenCapture->holdsPictureForTesting(window);
        },
        10000));
    desktop->minimize(window);
    ASSERT_TRUE(runUntil([&] { return platform->session->client(window)->isMinimized(); }));
    EXPECT_TRUE(listed(window));
    // The colour is left unchecked: which of the two alternating colours was captured last depends
    // on timing.
    EXPECT_TRUE(capture(window, 100, 75));
}

// A popup (or the switcher's own panel) that goes away uncovers the windows under it; the server
// reports that as drawing in them, but their pictures are the same: no capture follows.
TEST_F(X11ScreenCaptureTest, AWindowUncoveredByAPopupIsNotCapturedAgain) {
    const xcb_window_t window = startWindow("Under a popup", "3366cc", "400x300+100+100", {"--placed"});
    capture(window, 100, 75);
    ASSERT_TRUE(runUntil([&] { return capture(window, 100, 75) == capture(window, 100, 75); }));
    const ImageReference settled = capture(window, 100, 75);
    const std::size_t captures = platform->screenCapture->serverCaptureCountForTesting();

    xcb_connection_t* c = desktop->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t popup = xcb_generate_id(c);
    // The values follow the order of the mask bits, background pixel first and override-redirect
    // second. Override-redirect keeps the window manager out of it, so the popup maps at once,
    // covering 50 to 650 by 50 to 550 and with it the whole window.
    const std::uint32_t values[] = {0x22aa44, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, popup, screen->root, 50, 50, 600, 500, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, popup);
    xcb_unmap_window(c, popup);
    xcb_destroy_window(c, popup);
    // Seen after the damage of the unmapping: the model's title follows it.
    desktop->setTitle(window, "Uncovered");
    ASSERT_TRUE(runUntil([&] { return platform->session->client(window)->title == "Uncovered"; }));

    // Proves that the uncovering was noticed. Without this check the two below would also pass if
    // the report had not arrived yet.
    EXPECT_GT(platform->screenCapture->uncoveredCountForTesting(), 0u);
    EXPECT_EQ(capture(window, 100, 75), settled);
    EXPECT_EQ(platform->screenCapture->serverCaptureCountForTesting(), captures);
}

TEST_F(X11ScreenCaptureTest, TheInventoryListsTheManagedWindowsFrontToBack) {
    const xcb_window_t first = startWindow("First", "3366cc", "400x300+100+100", {"--placed"});
    const xcb_window_t second = startWindow("Second", "ee8811", "320x200+600+400", {"--placed"});
    const xcb_window_t wallpaper = startWindow("Wallpaper", "22aa44", "1600x1200+0+0", {"--type", "desktop"});
    // The stacking order reaches the model some time after the windows do, so the test waits until
    // the later window is in front. A count of two also shows that the wallpaper is left out.
    ASSERT_TRUE(runUntil([&] {
        const auto content = inventory();
        return content && content->windows.size() == 2 && content->windows.front().windowID == second;
    }));
    const auto content = inventory();
    const ShareableWindow& front = content->windows[0];
    EXPECT_EQ(front.title, "Second");
    EXPECT_EQ(front.owningProcessIdentifier, platform->session->client(second)->processIdentifier);
    EXPECT_EQ(front.frame, platform->session->client(second)->frame);
    // Compared with the requested size as well, since the check against the model would pass if
    // model and inventory shared a wrong value.
    EXPECT_EQ(front.frame.size, (Size{320, 200}));
    EXPECT_TRUE(front.isOnScreen);
    EXPECT_EQ(content->windows[1].windowID, first);
    EXPECT_EQ(content->windows[1].owningProcessIdentifier,
              platform->session->client(first)->processIdentifier);
    EXPECT_TRUE(listed(wallpaper, {false, false}));
}

TEST_F(X11ScreenCaptureTest, TheThumbnailServiceGivesCardSizedPreviewsOfRealWindows) {
    const std::pair<xcb_window_t, Rgba> windows[] = {{startWindow("One", "3366cc"), blue},
                                                     {startWindow("Two", "ee8811"), orange},
                                                     {startWindow("Three", "22aa44"), green}};
    auto service = std::make_shared<ScreenCaptureKitWindowThumbnailCaptureService>(
        platform->screenCapture, platform->runLoop->clock(), [] { return std::optional(1.0); });
    std::vector<Task<ImageReference>> previews;
    for (const auto& [window, colour] : windows) {
        SwitchableWindow switchable;
        switchable.windowIdentifier = window;
        // All three requests are made before the run loop turns again, so the service has to keep
        // them apart while they are open together.
        previews.push_back(service->captureThumbnail(switchable));
    }
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(previews.begin(), previews.end(),
                           [](const auto& task) { return task.isCompleted(); });
    }));
    for (std::size_t index = 0; index < previews.size(); ++index) {
        SCOPED_TRACE(index);
        const ImageReference preview = *previews[index].result();
        ASSERT_TRUE(preview);
        // 400 x 300 reduced to fit the largest card's 240 x 150 preview area.
        EXPECT_EQ(preview->pixelWidth, 200);
        // The height decides: 240 / 400 is 0.6 but 150 / 300 is 0.5, and the smaller ratio gives
        // 200 x 150.
        EXPECT_EQ(preview->pixelHeight, 150);
        expectFilledWith(preview, windows[index].second);
        // The cache must hold the very image the task returned, filed under its own window.
        EXPECT_EQ(service->thumbnailCache().cachedImage(windows[index].first), preview);
    }
}

} // namespace
} // namespace wendlo::testing
