/*
 * Tests the simulated screen capture against a simulated desktop, and resampledImage on its own.
 * Requests return tasks that complete once the loop's clock has moved by the capture's latency, so
 * the helpers ask, advance the loop and only then read the result. Windows live in the desktop,
 * and the answer reflects the desktop at the time it is due, not at the time of asking. A failed
 * capture completes with a null image.
 */
#include "platform/simulated/SimulatedScreenCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;

class SimulatedScreenCaptureTest : public ::testing::Test {
protected:
    // Tasks resume on the loop installed here, so it must be in place before the first request.
    // The destructor takes it out again to keep it from serving the next test.
    SimulatedScreenCaptureTest() { installTaskRunLoop(loop); }
    ~SimulatedScreenCaptureTest() override { installTaskRunLoop({}); }

    // Each window goes behind the ones added before, so the order of the add calls is the
    // front-to-back order that the inventory tests expect.
    WindowIdentifier add(const std::string& title, bool minimised = false, bool desktopElement = false) {
        SimulatedWindow window;
        window.windowIdentifier = desktop->nextWindowIdentifier();
        window.owningProcessIdentifier = 600;
        window.title = title;
        window.bounds = Rect::make(10, 20, 300, 200);
        window.isMinimized = minimised;
        window.isDesktopElement = desktopElement;
        return desktop->addWindow(window, WindowPlacement::behindAll).windowIdentifier;
    }

    // An unfinished task, a null inventory and an inventory without windows all give an empty
    // list.
    std::vector<WindowIdentifier> inventoryIdentifiers(ShareableContentOptions options = {}) {
        Task<ShareableContentReference> task = capture->shareableContent(options);
        loop->advance(capture->latency());
        std::vector<WindowIdentifier> identifiers;
        // Completion is tested first, then the reference itself, which may be null although the
        // task is done.
        if (task.isCompleted() && *task.result()) {
            for (const ShareableWindow& window : (*task.result())->windows) {
                identifiers.push_back(window.windowID);
            }
        }
        return identifiers;
    }

    // The identifier alone is enough to name the window. Null means either that the capture failed
    // or that it was still running after the latency.
    ImageReference screenshot(WindowIdentifier window, int width, int height) {
        Task<ImageReference> task =
            capture->captureWindowImage(ShareableWindow{window}, {width, height, false});
        loop->advance(capture->latency());
        return task.isCompleted() ? *task.result() : nullptr;
    }

    // Each of these is built from the one before, so their order of declaration must stay.
    std::shared_ptr<SimulatedRunLoop> loop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>(loop);
    std::shared_ptr<SimulatedScreenCapture> capture = std::make_shared<SimulatedScreenCapture>(desktop);
};

TEST_F(SimulatedScreenCaptureTest, TheGrantIsTheDesktopsScreenRecordingGrant) {
    // The desktop starts without the grant, and a later change shows at the next call.
    EXPECT_FALSE(capture->preflightScreenCaptureAccess());
    desktop->setScreenRecordingGranted(true);
    EXPECT_TRUE(capture->preflightScreenCaptureAccess());
}

TEST_F(SimulatedScreenCaptureTest, TheInventoryLeavesOutMinimisedDesktopAndAbsentWindows) {
    const WindowIdentifier front = add("Front"), minimised = add("Minimised", true),
                           desktopElement = add("Desktop", false, true), absent = add("Absent"),
                           back = add("Back");
    capture->setAbsentFromShareableContent(absent, true);
    EXPECT_THAT(inventoryIdentifiers(), ElementsAre(front, back));
    // These options let the desktop element in, but the minimised and the absent window stay out.
    EXPECT_THAT(inventoryIdentifiers({false, false}), ElementsAre(front, desktopElement, back));
    (void)minimised;
    capture->setShareableContentFails(true);
    EXPECT_TRUE(inventoryIdentifiers().empty());
    // The failed request counts as well.
    EXPECT_EQ(capture->shareableContentRequestCount(), 3u);
}

TEST_F(SimulatedScreenCaptureTest, AnswersComeAfterTheLatencyAndShowTheWorldAsItIsThen) {
    capture->setLatency(0.25);
    const WindowIdentifier first = add("First");
    Task<ShareableContentReference> inventory = capture->shareableContent({});
    Task<ImageReference> image = capture->captureWindowImage(ShareableWindow{first}, {30, 20, false});
    // Opened after both requests but before their answers are due, so it must appear in the
    // inventory, behind the first window.
    const WindowIdentifier later = add("Opened while waiting");
    // 0.2 s falls short of the 0.25 s latency; the further 0.05 s below reaches it.
    loop->advance(0.2);
    EXPECT_FALSE(inventory.isCompleted());
    EXPECT_FALSE(image.isCompleted());
    loop->advance(0.05);
    ASSERT_TRUE(inventory.isCompleted() && image.isCompleted());
    ASSERT_EQ((*inventory.result())->windows.size(), 2u);
    EXPECT_EQ((*inventory.result())->windows[1].windowID, later);
    EXPECT_EQ((*inventory.result())->windows[0].frame, Rect::make(10, 20, 300, 200));
    EXPECT_NE(*image.result(), nullptr);
}

TEST_F(SimulatedScreenCaptureTest, AScreenshotIsTheWindowsPictureAtExactlyThePixelSizeAskedFor) {
    const WindowIdentifier window = add("Notes");
    // 64 by 40 differs in shape from the 300 by 200 window, so the size asked for must be met
    // exactly and not fitted to the window's proportions.
    const ImageReference image = screenshot(window, 64, 40);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth, 64);
    EXPECT_EQ(image->pixelHeight, 40);
    EXPECT_EQ(image->rgbaPixels.size(), 64u * 40 * 4);
    EXPECT_EQ(screenshot(window, 64, 40)->rgbaPixels, image->rgbaPixels); // the same picture every time
    // Two, because the comparison above took a second screenshot.
    EXPECT_EQ(capture->captureCount(), 2u);
    EXPECT_EQ(capture->lastConfiguration().pixelWidth, 64);
}

TEST_F(SimulatedScreenCaptureTest, TheContentColourTintsThePicture) {
    SimulatedWindow red;
    red.title = "Red";
    red.contentColour = 0xFF0000;
    const ImageReference image = SimulatedScreenCapture::renderContent(red, 8, 24);
    ASSERT_NE(image, nullptr);
    // Row 12, column 3 of a picture 8 pixels wide: pixel 12 * 8 + 3 = 99, at byte 396 with four
    // bytes to a pixel.
    const std::uint8_t* belowTheTitleBar = image->rgbaPixels.data() + (12 * 8 + 3) * 4;
    // Red is only bounded from below, so its exact shade is left open, while green and blue must
    // stay at zero as in the window's colour.
    EXPECT_GT(belowTheTitleBar[0], 150);
    EXPECT_EQ(belowTheTitleBar[1], 0);
    EXPECT_EQ(belowTheTitleBar[2], 0);
    EXPECT_EQ(belowTheTitleBar[3], 255);
    SimulatedWindow other = red;
    other.title = "Different title";
    other.contentColour.reset();
    EXPECT_NE(SimulatedScreenCapture::renderContent(other, 8, 24)->rgbaPixels, image->rgbaPixels);
}

TEST_F(SimulatedScreenCaptureTest, FailingClosedAndUnknownWindowsGiveNoImage) {
    const WindowIdentifier failing = add("Failing"), closing = add("Closing");
    capture->setCaptureFails(failing, true);
    EXPECT_EQ(screenshot(failing, 10, 10), nullptr);
    EXPECT_EQ(screenshot(9999, 10, 10), nullptr);
    Task<ImageReference> image = capture->captureWindowImage(ShareableWindow{closing}, {10, 10, false});
    // Closed while the capture is under way. The task must still complete, with no image, so that
    // whoever awaits it is not left hanging.
    desktop->closeWindow(closing);
    loop->advance(capture->latency());
    ASSERT_TRUE(image.isCompleted());
    EXPECT_EQ(*image.result(), nullptr);
}

TEST(ResampledImageTest, EachPixelIsTheAverageOfTheBlockItCovers) {
    Image source{"checks", {2, 2}, {}, 4, 2};
    // Two 2x2 blocks: the left one black and white, the right one all grey.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // In the left block an even x + y gives black and an odd one white, so it holds two of
            // each; columns 2 and 3 are grey 100.
            const std::uint8_t value = x >= 2 ? 100 : (x + y) % 2 ? 255 : 0;
            source.rgbaPixels.insert(source.rgbaPixels.end(), {value, value, value, 255});
        }
    }
    const ImageReference reduced = resampledImage(source, 2, 1, {2, 1});
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->size, (Size{2, 1}));
    // The left block averages (0 + 255 + 255 + 0) / 4 = 127.5, rounded up to 128. The right one
    // stays 100, and alpha stays 255.
    EXPECT_THAT(reduced->rgbaPixels, ElementsAre(128, 128, 128, 255, 100, 100, 100, 255));
    // A width of zero gives no image, and neither does a source that carries no pixels, as the
    // next check shows.
    EXPECT_EQ(resampledImage(source, 0, 1, {}), nullptr);
    EXPECT_EQ(resampledImage(Image{"symbol", {16, 16}, {}}, 4, 4, {}), nullptr);
}

} // namespace
} // namespace wendlo
