/*
 * Fakes and small builders shared by the overlay tests. The screens, the pointer and the thumbnail
 * captures do nothing by themselves: a test sets the values or answers a request, and so decides
 * when each result arrives. The builders give predictable windows, images and text widths, so
 * expected numbers can be worked out by hand.
 */
#pragma once

#include "overlay/SwitcherOverlayCoordinator.h"
#include "overlay/SwitcherOverlayGeometry.h"
#include "platform/simulated/SimulatedSwitcherOverlayPanel.h"
#include "support/FakeSwitcherServices.h"

#include <map>
#include <memory>
#include <vector>

namespace wendlo::testing {

// Screens and a pointer set by the test.
struct FakeScreens final : Screens, PointerLocation {
    std::vector<ScreenDescription> listed;
    std::optional<ScreenDescription> main;
    Point pointer;
    std::vector<ScreenDescription> screens() const override { return listed; }
    std::optional<ScreenDescription> mainScreen() const override { return main; }
    Point mouseLocation() const override { return pointer; }
};

// The inset is taken off at the low end of y: a frame 982 high with an inset of 37 is visible from
// y = 37 for a height of 945.
inline ScreenDescription screenOf(Rect frame, double visibleInset = 0) {
    return {
        frame,
        Rect::make(frame.minX(), frame.minY() + visibleInset, frame.width(), frame.height() - visibleInset),
        2};
}

// Each request waits until the test answers it.
class PendingThumbnailCapture final : public WindowThumbnailCaptureService {
public:
    Task<ImageReference> captureThumbnail(const SwitchableWindow& window) override {
        requested.push_back(window.windowIdentifier);
        TaskCompletionSource<ImageReference> source;
        // The stored copy has to complete the same task that is returned below, since the local
        // source is gone by the time a test answers.
        pending.emplace_back(window.windowIdentifier, source);
        return source.task();
    }
    // Completes every waiting request of the window with `image`.
    void answer(WindowIdentifier identifier, ImageReference image) {
        for (auto& [waiting, source] : pending) {
            // Answered requests stay in the list, so they are skipped here, as a source is
            // completed only once. An identifier nobody asked for has no effect.
            if (waiting == identifier && !source.isCompleted()) {
                source.complete(image);
            }
        }
    }

    std::vector<WindowIdentifier> requested;
    std::vector<std::pair<WindowIdentifier, TaskCompletionSource<ImageReference>>> pending;
};

// Four bytes a pixel in the order red, green, blue, opaque alpha, so 320 x 200 takes 256,000
// bytes. Each call makes a new object, so two images of one colour still count as different
// sources.
inline ImageReference solidImage(Size size, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto image = std::make_shared<Image>();
    image->name = "thumbnail";
    image->size = size;
    const std::size_t pixels = std::size_t(size.width) * std::size_t(size.height);
    image->rgbaPixels.reserve(pixels * 4);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        image->rgbaPixels.insert(image->rgbaPixels.end(), {red, green, blue, 255});
    }
    return image;
}

inline std::vector<SwitchableWindow> windowsNumbered(std::size_t count) {
    std::vector<SwitchableWindow> windows;
    for (std::size_t index = 0; index < count; ++index) {
        // Identifiers start at 1, and processes repeat through 100, 101 and 102, so window 4
        // belongs to the same process as window 1.
        windows.push_back(makeWindow(WindowIdentifier(index + 1), ProcessIdentifier(100 + index % 3),
                                     "Safari", "Window " + std::to_string(index + 1)));
    }
    return windows;
}

// A text measure of 6 points a byte, so geometry tests need no fonts.
inline double fixedWidthMeasure(const std::string& text, OverlayTextStyle) {
    // Counts bytes, not characters: "Notes" measures 30, while an accented letter of two UTF-8
    // bytes measures 12.
    return 6.0 * double(text.size());
}

} // namespace wendlo::testing
