#pragma once

#include "platform/ScreenCapture.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <cstddef>
#include <memory>
#include <set>

namespace wendlo {

// Screen capture over the simulated desktop. The grant is the desktop's Screen Recording grant. The
// inventory lists every window front to back except minimised ones (they have no picture to capture)
// and, when asked, desktop elements. A screenshot is the window's content: a picture made from its
// title (a band per character) over its content colour, rendered at the requested pixel size. Both
// operations complete after `latency` seconds of virtual time.
//
// Faults: the inventory can be made to fail, a window can be left out of it, and the capture of a
// window can be made to fail. Create it with std::make_shared.
class SimulatedScreenCapture final : public ScreenCapture,
                                     public std::enable_shared_from_this<SimulatedScreenCapture> {
public:
    static constexpr double defaultLatency = 0.004;

    explicit SimulatedScreenCapture(std::shared_ptr<SimulatedDesktop> desktop);

    bool preflightScreenCaptureAccess() const override;
    // Shows the desktop's screen-recording prompt while the grant is missing; the grant itself changes
    // only when the user changes it.
    bool requestScreenCaptureAccess() override;
    Task<ShareableContentReference> shareableContent(ShareableContentOptions options) override;
    Task<ImageReference> captureWindowImage(const ShareableWindow& window,
                                            const WindowScreenshotConfiguration& configuration) override;

    double latency() const { return latency_; }
    void setLatency(double seconds) { latency_ = seconds; }
    void setShareableContentFails(bool fails) { shareableContentFails_ = fails; }
    void setAbsentFromShareableContent(WindowIdentifier windowIdentifier, bool absent);
    void setCaptureFails(WindowIdentifier windowIdentifier, bool fails);

    // Counts of the calls made, for tests and benchmarks.
    std::size_t shareableContentRequestCount() const { return shareableContentRequestCount_; }
    std::size_t captureCount() const { return captureCount_; }
    const WindowScreenshotConfiguration& lastConfiguration() const { return lastConfiguration_; }
    void resetCounts() { shareableContentRequestCount_ = captureCount_ = 0; }

    // The picture of a window at a pixel size, as a screenshot of it shows it.
    static ImageReference renderContent(const SimulatedWindow& window, int pixelWidth, int pixelHeight);

private:
    ShareableContentReference inventory(ShareableContentOptions options) const;

    std::shared_ptr<SimulatedDesktop> desktop_;
    double latency_ = defaultLatency;
    bool shareableContentFails_ = false;
    std::set<WindowIdentifier> absentWindows_;
    std::set<WindowIdentifier> failingCaptures_;
    std::size_t shareableContentRequestCount_ = 0;
    std::size_t captureCount_ = 0;
    WindowScreenshotConfiguration lastConfiguration_;
};

} // namespace wendlo
