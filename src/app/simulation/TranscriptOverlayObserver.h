#pragma once

#include "app/simulation/SimulationTranscript.h"
#include "overlay/SwitcherOverlayObserver.h"
#include "switcher/SwitcherCore.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace wendlo {

// Observes the overlay in a simulation: keeps what is on screen and writes to the transcript what a
// person would see each time it changes:
//   cards: Safari — Start Page | *Xcode — main.cpp
//   launcher: [Windows] "fli" | *Flight status — Safari
//   dismissed
//   thumbnails: 5 of 6
// With a thumbnail service it asks for a preview of every card when previews are on, as the overlay
// does, and writes how many arrived once every request of the presentation has been answered; the
// next presentation or a dismissal abandons the requests still open.
class TranscriptOverlayObserver final : public SwitcherOverlayObserver,
                                        public std::enable_shared_from_this<TranscriptOverlayObserver> {
public:
    explicit TranscriptOverlayObserver(std::shared_ptr<SimulationTranscript> transcript)
        : transcript_(std::move(transcript)) {}

    void switcherPresented(const SharedSwitchableWindows& windows, std::ptrdiff_t selectedIndex) override;
    void selectionUpdated(std::ptrdiff_t selectedIndex) override;
    void launcherPresented(const LauncherOverlayPresentation& presentation) override;
    void dismissed() override;

    // The line describing what is on screen now; empty when nothing is.
    std::string currentLine() const;

    void setThumbnailCaptureService(std::shared_ptr<WindowThumbnailCaptureService> service,
                                    std::function<bool()> thumbnailsEnabled);
    bool hasPendingThumbnailRequests() const { return pendingThumbnailRequests_ > 0; }

private:
    void show(std::string line);
    void requestThumbnails();
    void abandonThumbnailRequests();

    std::shared_ptr<SimulationTranscript> transcript_;
    bool presented_ = false;
    SharedSwitchableWindows windows_; // null when no cards are shown
    std::ptrdiff_t selectedIndex_ = 0;
    std::optional<LauncherOverlayPresentation> launcher_;
    std::string lastLine_;
    std::shared_ptr<WindowThumbnailCaptureService> thumbnailCaptureService_;
    std::function<bool()> thumbnailsEnabled_;
    std::uint64_t presentation_ = 0; // answers of earlier presentations are dropped
    std::size_t pendingThumbnailRequests_ = 0;
    std::size_t arrivedThumbnails_ = 0;
};

} // namespace wendlo
