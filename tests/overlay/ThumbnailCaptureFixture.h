#pragma once

#include "overlay/ScreenCaptureKitWindowThumbnailCaptureService.h"
#include "platform/Logging.h"
#include "platform/simulated/SimulatedScreenCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace wendlo {

// A desktop with Screen Recording granted, its screen capture and the service over them, on virtual
// time. Captures take 1/128 s, a latency that keeps sums of dates exact, so that "exactly 3 seconds
// later" is exactly that.
class ThumbnailCaptureFixture : public ::testing::Test {
protected:
    static constexpr double latency = 1.0 / 128;

    ThumbnailCaptureFixture() {
        installTaskRunLoop(loop);
        desktop->setScreenRecordingGranted(true);
        capture->setLatency(latency);
    }
    ~ThumbnailCaptureFixture() override { installTaskRunLoop({}); }

    SwitchableWindow addWindow(const std::string& title, Rect bounds, bool minimised = false) {
        SimulatedWindow window;
        window.windowIdentifier = desktop->nextWindowIdentifier();
        window.owningProcessIdentifier = 500;
        window.title = title;
        window.bounds = bounds;
        window.isMinimized = minimised;
        desktop->addWindow(window, WindowPlacement::behindAll);
        SwitchableWindow switchable;
        switchable.windowIdentifier = window.windowIdentifier;
        switchable.owningProcessIdentifier = 500;
        switchable.windowTitle = title;
        switchable.screenFrame = bounds;
        switchable.isMinimized = minimised;
        return switchable;
    }

    // One request, answered after the time a capture takes.
    ImageReference request(const SwitchableWindow& window) {
        Task<ImageReference> task = service->captureThumbnail(window);
        loop->runUntilIdle();
        if (!task.isCompleted()) {
            loop->advance(latency * 2); // the inventory, then the screenshot
        }
        EXPECT_TRUE(task.isCompleted());
        return task.isCompleted() ? *task.result() : nullptr;
    }

    std::shared_ptr<SimulatedRunLoop> loop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>(loop);
    std::shared_ptr<SimulatedScreenCapture> capture = std::make_shared<SimulatedScreenCapture>(desktop);
    std::optional<double> mainScreenScale = 2.0;
    std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> service =
        std::make_shared<ScreenCaptureKitWindowThumbnailCaptureService>(capture, loop->clock(),
                                                                        [this] { return mainScreenScale; });
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink logScope{log};
};

} // namespace wendlo
