/*
 * Turns overlay events into transcript lines. Each event updates the stored state, from which one
 * line is built and written only if it differs from the last. Cards and launcher replace each
 * other, and both they and a dismissal first raise the presentation number, by which late
 * thumbnail answers are recognised and dropped.
 */
#include "app/simulation/TranscriptOverlayObserver.h"

namespace wendlo {

void TranscriptOverlayObserver::switcherPresented(const SharedSwitchableWindows& windows,
                                                  std::ptrdiff_t selectedIndex) {
    abandonThumbnailRequests();
    presented_ = true;
    windows_ = windows;
    selectedIndex_ = selectedIndex;
    launcher_.reset();
    show(currentLine());
    // Comes after the cards line, so the thumbnail count follows it even if captures complete at
    // once.
    requestThumbnails();
}

void TranscriptOverlayObserver::setThumbnailCaptureService(
    std::shared_ptr<WindowThumbnailCaptureService> service, std::function<bool()> thumbnailsEnabled) {
    thumbnailCaptureService_ = std::move(service);
    thumbnailsEnabled_ = std::move(thumbnailsEnabled);
}

void TranscriptOverlayObserver::requestThumbnails() {
    // The pending count is already 0 here, so returning leaves nothing to wait for.
    if (!thumbnailCaptureService_ || !windows_ || windows_->empty() || !thumbnailsEnabled_ ||
        !thumbnailsEnabled_()) {
        return;
    }
    // Set in full before the first request, so an immediate answer cannot bring it to 0 early.
    pendingThumbnailRequests_ = windows_->size();
    arrivedThumbnails_ = 0;
    const std::uint64_t presentation = presentation_;
    for (const SwitchableWindow& window : *windows_) {
        thumbnailCaptureService_->captureThumbnail(window).whenComplete(
            [weakSelf = weak_from_this(), presentation](const ImageReference& image) {
                auto self = weakSelf.lock();
                // A matching number also means windows_ is still set, since it is replaced or
                // reset only after the number is raised.
                if (!self || presentation != self->presentation_) {
                    return;
                }
                // A null image counts as answered but not arrived: two images and one null give "2
                // of 3".
                self->arrivedThumbnails_ += image ? 1 : 0;
                if (--self->pendingThumbnailRequests_ == 0) {
                    self->transcript_->append("thumbnails: " + std::to_string(self->arrivedThumbnails_) +
                                              " of " + std::to_string(self->windows_->size()));
                }
            });
    }
}

void TranscriptOverlayObserver::abandonThumbnailRequests() {
    ++presentation_;
    pendingThumbnailRequests_ = 0;
}

void TranscriptOverlayObserver::selectionUpdated(std::ptrdiff_t selectedIndex) {
    selectedIndex_ = selectedIndex;
    // While the launcher is shown its own index marks the item, so the line stays the same and is
    // not repeated.
    if (presented_) {
        show(currentLine());
    }
}

void TranscriptOverlayObserver::launcherPresented(const LauncherOverlayPresentation& presentation) {
    abandonThumbnailRequests();
    presented_ = true;
    windows_.reset();
    launcher_ = presentation;
    show(currentLine());
}

void TranscriptOverlayObserver::dismissed() {
    if (!presented_) {
        return;
    }
    abandonThumbnailRequests();
    presented_ = false;
    windows_.reset();
    launcher_.reset();
    // Lets the same cards be written again when they are next presented.
    lastLine_.clear();
    transcript_->append("dismissed");
}

std::string TranscriptOverlayObserver::currentLine() const {
    if (!presented_) {
        return {};
    }
    std::string line;
    if (launcher_) {
        line = "launcher: [" + launcher_->modeDisplayName + "] \"" + launcher_->searchQuery + "\"";
        for (std::size_t index = 0; index < launcher_->items.size(); ++index) {
            const LauncherItem& item = launcher_->items[index];
            line += std::string(" | ") + (std::ptrdiff_t(index) == launcher_->selectedIndex ? "*" : "") +
                    item.title;
            if (item.subtitle) {
                line += " — " + *item.subtitle;
            }
        }
        return line;
    }
    line = "cards:";
    const std::size_t count = windows_ ? windows_->size() : 0;
    for (std::size_t index = 0; index < count; ++index) {
        const SwitchableWindow& window = (*windows_)[index];
        // An index outside the list, such as -1, marks no card.
        line += std::string(index == 0 ? " " : " | ") + (std::ptrdiff_t(index) == selectedIndex_ ? "*" : "") +
                window.owningApplicationName + " — " + std::string(window.windowTitle);
    }
    return line;
}

void TranscriptOverlayObserver::show(std::string line) {
    if (line == lastLine_) {
        return;
    }
    lastLine_ = line;
    transcript_->append(std::move(line));
}

} // namespace wendlo
