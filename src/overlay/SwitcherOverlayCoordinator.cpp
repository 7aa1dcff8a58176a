#include "overlay/SwitcherOverlayCoordinator.h"

#include <algorithm>

namespace wendlo {

std::ptrdiff_t clampedSelectionIndex(std::ptrdiff_t index, std::size_t count) {
    if (count == 0) {
        return 0;
    }
    return std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(count) - 1);
}

SwitcherOverlayCoordinator::SwitcherOverlayCoordinator(
    std::shared_ptr<WindowThumbnailCaptureService> thumbnailCaptureService,
    std::shared_ptr<PreferencesProviding> preferencesProvider, std::shared_ptr<const Screens> screens,
    std::shared_ptr<const PointerLocation> pointerLocation, const SwitcherOverlayPanelFactory& makePanel)
    : thumbnailCaptureService_(std::move(thumbnailCaptureService)),
      preferencesProvider_(std::move(preferencesProvider)), screens_(std::move(screens)),
      pointerLocation_(std::move(pointerLocation)), panel_(makePanel(viewModel_)) {}

SwitcherOverlayCoordinator::~SwitcherOverlayCoordinator() {
    cancelThumbnailCaptureTasks();
}

void SwitcherOverlayCoordinator::presentSwitcher(const std::vector<SwitchableWindow>& windows,
                                                 std::ptrdiff_t selectedIndex) {
    cancelThumbnailCaptureTasks();
    viewModel_->setLauncherPresentation(std::nullopt);
    const SwitcherPreferences preferences = preferencesProvider_->preferences();
    viewModel_->setLayoutStyle(preferences.overlayLayoutStyle);
    viewModel_->setCardSize(preferences.cardSize);
    viewModel_->setThumbnailsEnabled(preferences.thumbnailsEnabled);
    viewModel_->setWindows(windows);
    viewModel_->setSelectedIndex(clampedSelectionIndex(selectedIndex, windows.size()));

    ThumbnailsByWindowIdentifier kept;
    for (const SwitchableWindow& window : windows) {
        const auto found = viewModel_->thumbnailsByWindowIdentifier().find(window.windowIdentifier);
        if (found != viewModel_->thumbnailsByWindowIdentifier().end()) {
            kept.insert(*found);
        }
    }
    viewModel_->setThumbnailsByWindowIdentifier(std::move(kept));

    const std::optional<ScreenDescription> screen = screenUnderMouseCursor();
    const SwitcherPanelLayout layout =
        switcherPanelLayout(std::ptrdiff_t(windows.size()), viewModel_->cardSize(), screen);
    viewModel_->setColumnCount(layout.columnCount);
    showPanel(layout.panelSize, screen);
    isPresented_ = true;
    if (preferences.thumbnailsEnabled) {
        requestThumbnails(windows);
    }
    log_.info("presented switcher: %{public}ld windows, %{public}ld columns", long(windows.size()),
              long(layout.columnCount));
}

void SwitcherOverlayCoordinator::updateSelection(std::ptrdiff_t selectedIndex) {
    viewModel_->setSelectedIndex(clampedSelectionIndex(selectedIndex, viewModel_->windows().size()));
}

void SwitcherOverlayCoordinator::presentLauncher(const LauncherOverlayPresentation& presentation) {
    cancelThumbnailCaptureTasks();
    viewModel_->setWindows({});
    viewModel_->setThumbnailsByWindowIdentifier({});
    viewModel_->setLauncherPresentation(presentation);
    showPanel(launcherPanelSize(presentation.items.size()), screenUnderMouseCursor());
    isPresented_ = true;
}

void SwitcherOverlayCoordinator::dismiss() {
    if (!isPresented_) {
        return;
    }
    cancelThumbnailCaptureTasks();
    panel_->orderOut();
    isPresented_ = false;
    viewModel_->setThumbnailsByWindowIdentifier({});
    viewModel_->setLauncherPresentation(std::nullopt);
    log_.info("dismissed switcher");
}

std::optional<ScreenDescription> SwitcherOverlayCoordinator::screenUnderMouseCursor() const {
    const Point pointer = pointerLocation_->mouseLocation();
    for (const ScreenDescription& screen : screens_->screens()) {
        if (screen.frame.contains(pointer)) {
            return screen;
        }
    }
    return screens_->mainScreen();
}

void SwitcherOverlayCoordinator::showPanel(Size size, const std::optional<ScreenDescription>& screen) {
    Point origin;
    if (screen) {
        origin = {screen->visibleFrame.midX() - size.width / 2,
                  screen->visibleFrame.midY() - size.height / 2};
    }
    panel_->setFrame(Rect{origin, size}, true);
    panel_->orderFrontRegardless();
}

void SwitcherOverlayCoordinator::cancelThumbnailCaptureTasks() {
    for (const auto& [identifier, task] : thumbnailCaptureTasksByWindowIdentifier_) {
        task.cancel();
    }
    thumbnailCaptureTasksByWindowIdentifier_.clear();
}

void SwitcherOverlayCoordinator::requestThumbnails(const std::vector<SwitchableWindow>& windows) {
    for (const SwitchableWindow& window : windows) {
        if (viewModel_->thumbnailsByWindowIdentifier().contains(window.windowIdentifier)) {
            continue;
        }
        Task<void> task = captureThumbnail(weak_from_this(), window);
        // A capture that answered at once has already removed its entry.
        if (task.isCompleted()) {
            thumbnailCaptureTasksByWindowIdentifier_.erase(window.windowIdentifier);
        } else {
            thumbnailCaptureTasksByWindowIdentifier_[window.windowIdentifier] = std::move(task);
        }
    }
}

// The suspended task holds only the capture's own task, never the service: a service that keeps its
// pending requests would otherwise keep this frame, and itself, alive for good.
Task<void>
SwitcherOverlayCoordinator::captureThumbnail(std::weak_ptr<SwitcherOverlayCoordinator> weakCoordinator,
                                             SwitchableWindow window) {
    Task<ImageReference> capture;
    if (const auto coordinator = weakCoordinator.lock()) {
        capture = coordinator->thumbnailCaptureService_->captureThumbnail(window);
    } else {
        co_return;
    }
    const ImageReference image = co_await capture;
    const bool cancelled = co_await taskCancellationRequested();
    if (cancelled) {
        co_return;
    }
    const auto coordinator = weakCoordinator.lock();
    if (!coordinator) {
        co_return;
    }
    if (image) {
        coordinator->viewModel_->insertThumbnail(window.windowIdentifier, image);
    } else {
        coordinator->log_.debug("no thumbnail for window %{public}u; keeping application-icon fallback",
                                window.windowIdentifier);
    }
    coordinator->thumbnailCaptureTasksByWindowIdentifier_.erase(window.windowIdentifier);
}

} // namespace wendlo
