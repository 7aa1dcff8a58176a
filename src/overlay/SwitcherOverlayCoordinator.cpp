/*
 * Drives one overlay panel that shows either the switcher's window cards or the launcher, by
 * filling a shared view model and then framing and ordering the panel. Presenting a switcher lays
 * out the grid, shows the panel and then asks the capture service for previews, which arrive at
 * once or later through one pending task per window. Each new presentation and each dismissal
 * first cancels the pending tasks, so that late answers don't reach a view model that has moved
 * on. Observers are held weakly and told last, when the state has already changed. A switcher can
 * also be laid out and drawn before it is shown.
 */
#include "overlay/SwitcherOverlayCoordinator.h"

#include <algorithm>

namespace wendlo {

std::ptrdiff_t clampedSelectionIndex(std::ptrdiff_t index, std::size_t count) {
    if (count == 0) {
        // An empty list needs its own answer, as std::clamp is undefined when the upper bound,
        // here -1, is below the lower.
        return 0;
    }
    return std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(count) - 1);
}

// The panel is built from the view model in the initializer list, so viewModel_ has to be declared
// before panel_: members are initialized in declaration order.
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

void SwitcherOverlayCoordinator::addObserver(std::weak_ptr<SwitcherOverlayObserver> observer) {
    // Observers that no longer exist are dropped when another is added. Duplicates are not looked
    // for: one added twice is told twice.
    std::erase_if(observers_, [](const auto& entry) { return entry.expired(); });
    observers_.push_back(std::move(observer));
}

// By index, up to the observers there were when it began: one added meanwhile may grow the list.
template <class Tell>
void SwitcherOverlayCoordinator::tellObservers(const Tell& tell) const {
    const std::size_t count = observers_.size();
    for (std::size_t index = 0; index < count; ++index) {
        // The locked pointer keeps the observer alive for the length of its call.
        if (const auto observer = observers_[index].lock()) {
            tell(*observer);
        }
    }
}

void SwitcherOverlayCoordinator::presentSwitcher(SharedSwitchableWindows windows,
                                                 std::ptrdiff_t selectedIndex) {
    cancelThumbnailCaptureTasks();
    const SwitcherPreferences preferences = preferencesProvider_->preferences();
    // The layout comes before the preview requests, which read the windows and the kept previews
    // from the view model. The list is passed as a copy of the handle because the observers are
    // given it below.
    panel_->setFrame(layOutSwitcher(windows, selectedIndex, preferences), true);
    panel_->orderFrontRegardless();
    isPresented_ = true;
    if (preferences.thumbnailsEnabled) {
        requestThumbnails(viewModel_->windows());
    }
    log_.info("presented switcher: %{public}ld windows, %{public}ld columns",
              long(viewModel_->windows().size()), long(viewModel_->columnCount()));
    tellObservers(
        [&](SwitcherOverlayObserver& observer) { observer.switcherPresented(windows, selectedIndex); });
}

void SwitcherOverlayCoordinator::prepareSwitcherPresentation(SharedSwitchableWindows windows) {
    // The view model is the one on screen, so preparing during a presentation would change what
    // the user sees.
    if (isPresented_) {
        return;
    }
    const SwitcherPreferences preferences = preferencesProvider_->preferences();
    // Index 1 is the second window; with a single window it is clamped to 0.
    const Rect frame = layOutSwitcher(std::move(windows), 1, preferences);
    if (preferences.thumbnailsEnabled) {
        requestThumbnails(viewModel_->windows());
        cancelThumbnailCaptureTasks(); // only the previews at hand
    }
    panel_->setFrame(frame, false);
    panel_->drawContentAhead();
    // Set after the requests, which clear it. It makes the next requests ask again even for
    // windows that have a preview, since the one drawn ahead may be old by then. isPresented_
    // stays false, so a dismissal in between does nothing.
    thumbnailsDrawnAhead_ = true;
}

// Fills the view model for a switcher of `windows` as the preferences ask, keeping the previews of
// listed windows, and gives the panel's frame on the screen under the pointer.
Rect SwitcherOverlayCoordinator::layOutSwitcher(SharedSwitchableWindows shared, std::ptrdiff_t selectedIndex,
                                                const SwitcherPreferences& preferences) {
    viewModel_->setLauncherPresentation(std::nullopt);
    viewModel_->setLayoutStyle(preferences.overlayLayoutStyle);
    viewModel_->setCardSize(preferences.cardSize);
    viewModel_->setThumbnailsEnabled(preferences.thumbnailsEnabled);
    viewModel_->setWindows(std::move(shared));
    const std::vector<SwitchableWindow>& windows = viewModel_->windows();
    viewModel_->setSelectedIndex(clampedSelectionIndex(selectedIndex, windows.size()));

    // Previews of windows no longer listed are left out, so the map doesn't grow from one
    // presentation to the next, while the rest show without waiting for a capture.
    ThumbnailsByWindowIdentifier kept;
    for (const SwitchableWindow& window : windows) {
        const auto found = viewModel_->thumbnailsByWindowIdentifier().find(window.windowIdentifier);
        if (found != viewModel_->thumbnailsByWindowIdentifier().end()) {
            kept.insert(*found);
        }
    }
    viewModel_->setThumbnailsByWindowIdentifier(std::move(kept));

    // Looked up once and stored, so that the grid is sized for the same screen it is centred on.
    presentedScreen_ = screenUnderMouseCursor();
    const SwitcherPanelLayout layout =
        switcherPanelLayout(std::ptrdiff_t(windows.size()), viewModel_->cardSize(), presentedScreen_);
    viewModel_->setColumnCount(layout.columnCount);
    rowCount_ = layout.rowCount;
    visibleRowCount_ = layout.visibleRowCount;
    // The column and row counts must be set before this, as the selected row is worked out from
    // them. A new layout starts from row 0 and scrolls only if the selection needs it.
    viewModel_->setFirstVisibleRow(firstVisibleRowForSelection(0));
    Point origin;
    if (presentedScreen_) {
        const Rect& visible = presentedScreen_->visibleFrame;
        origin = {visible.midX() - layout.panelSize.width / 2, visible.midY() - layout.panelSize.height / 2};
    }
    return Rect{origin, layout.panelSize};
}

std::ptrdiff_t SwitcherOverlayCoordinator::firstVisibleRowForSelection(std::ptrdiff_t currentFirstRow) const {
    // Cards fill the grid line by line: index 7 in five columns is row 1. The lower bound of 1
    // prevents a division by zero.
    const std::ptrdiff_t selectedRow =
        viewModel_->selectedIndex() / std::max<std::ptrdiff_t>(viewModel_->columnCount(), 1);
    return switcherFirstVisibleRow(selectedRow, currentFirstRow, visibleRowCount_, rowCount_);
}

void SwitcherOverlayCoordinator::updateSelection(std::ptrdiff_t selectedIndex) {
    viewModel_->setSelectedIndex(clampedSelectionIndex(selectedIndex, viewModel_->windows().size()));
    if (!viewModel_->launcherPresentation()) {
        // A grid taller than its panel scrolls to the selection.
        viewModel_->setFirstVisibleRow(firstVisibleRowForSelection(viewModel_->firstVisibleRow()));
    }
    // Observers get the index as it was asked for, not the clamped one: with five windows, index 9
    // selects 4 and is reported as 9.
    tellObservers([&](SwitcherOverlayObserver& observer) { observer.selectionUpdated(selectedIndex); });
}

void SwitcherOverlayCoordinator::presentLauncher(const LauncherOverlayPresentation& presentation) {
    // Done before the windows and previews are cleared, or a capture still running for the
    // switcher could put its preview back.
    cancelThumbnailCaptureTasks();
    viewModel_->setWindows(nullptr);
    viewModel_->setThumbnailsByWindowIdentifier({});
    viewModel_->setLauncherPresentation(presentation);
    showPanel(launcherPanelSize(presentation.items.size()), screenUnderMouseCursor());
    isPresented_ = true;
    tellObservers([&](SwitcherOverlayObserver& observer) { observer.launcherPresented(presentation); });
}

void SwitcherOverlayCoordinator::dismiss() {
    // A repeated dismissal ends here, so observers hear of each one once.
    if (!isPresented_) {
        return;
    }
    cancelThumbnailCaptureTasks();
    panel_->orderOut();
    isPresented_ = false;
    viewModel_->setThumbnailsByWindowIdentifier({});
    viewModel_->setLauncherPresentation(std::nullopt);
    log_.info("dismissed switcher");
    tellObservers([](SwitcherOverlayObserver& observer) { observer.dismissed(); });
}

std::optional<ScreenDescription> SwitcherOverlayCoordinator::screenUnderMouseCursor() const {
    const Point pointer = pointerLocation_->mouseLocation();
    for (const ScreenDescription& screen : screens_->screens()) {
        // The full frame is tested, not the usable part, so a pointer over a screen's reserved
        // edges still picks that screen. The main screen is the fallback and may be absent.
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
    // Clearing the map alone would not tell the tasks to drop their answers; the cancellation is
    // what awaitThumbnail checks once its capture returns.
    for (const auto& [identifier, task] : thumbnailCaptureTasksByWindowIdentifier_) {
        task.cancel();
    }
    thumbnailCaptureTasksByWindowIdentifier_.clear();
}

void SwitcherOverlayCoordinator::requestThumbnails(const std::vector<SwitchableWindow>& windows) {
    // Previews the service has at hand answer during this loop: they reach the view model together,
    // in one change, instead of one change (and one look by the views) per window.
    immediateThumbnails_.emplace();
    for (const SwitchableWindow& window : windows) {
        // A preview kept from the current presentation is good enough; one drawn ahead is
        // requested again.
        if (viewModel_->thumbnailsByWindowIdentifier().contains(window.windowIdentifier) &&
            !thumbnailsDrawnAhead_) {
            continue;
        }
        // An answer known at once (no grant, a fresh preview) is taken without a task: most of a
        // presentation's are, and a task per card costs frames and allocations.
        if (std::optional<ImageReference> image = thumbnailCaptureService_->immediateThumbnail(window)) {
            receiveThumbnail(window.windowIdentifier, *image);
            continue;
        }
        // The task gets a weak reference, so a pending capture doesn't keep the coordinator alive.
        // It may finish inside this call, before there is an entry to remove, so only an
        // unfinished task is stored.
        Task<void> task = awaitThumbnail(weak_from_this(), window.windowIdentifier,
                                         thumbnailCaptureService_->captureThumbnail(window));
        // A capture that answered at once has already removed its entry.
        if (task.isCompleted()) {
            thumbnailCaptureTasksByWindowIdentifier_.erase(window.windowIdentifier);
        } else {
            thumbnailCaptureTasksByWindowIdentifier_[window.windowIdentifier] = std::move(task);
        }
    }
    thumbnailsDrawnAhead_ = false;
    ThumbnailsByWindowIdentifier answered = std::move(*immediateThumbnails_);
    // From here on answers go straight to the view model, as receiveThumbnail gathers them only
    // while this holds a map.
    immediateThumbnails_.reset();
    if (!answered.empty()) {
        // Merging adds only the windows missing from the new answers, so a fresh preview wins over
        // the old one: new 7 merged with old 7 and 9 gives new 7 and old 9.
        answered.merge(ThumbnailsByWindowIdentifier(viewModel_->thumbnailsByWindowIdentifier()));
        viewModel_->setThumbnailsByWindowIdentifier(std::move(answered));
    }
}

// The suspended task holds only the capture's own task (and the window's identifier, not its record),
// never the service: a service that keeps its pending requests would otherwise keep this frame, and
// itself, alive for good.
Task<void>
SwitcherOverlayCoordinator::awaitThumbnail(std::weak_ptr<SwitcherOverlayCoordinator> weakCoordinator,
                                           WindowIdentifier windowIdentifier, Task<ImageReference> capture) {
    const ImageReference image = co_await capture;
    // Asked after the wait, because the presentation may have ended or changed while the capture
    // ran.
    const bool cancelled = co_await taskCancellationRequested();
    if (cancelled) {
        co_return;
    }
    if (const auto coordinator = weakCoordinator.lock()) {
        coordinator->receiveThumbnail(windowIdentifier, image);
    }
}

// The answer to the window's current request, which is then no longer pending.
void SwitcherOverlayCoordinator::receiveThumbnail(WindowIdentifier windowIdentifier,
                                                  const ImageReference& image) {
    // A null image leaves a preview already shown in place.
    if (image && immediateThumbnails_) {
        immediateThumbnails_->insert_or_assign(windowIdentifier, image);
    } else if (image) {
        viewModel_->insertThumbnail(windowIdentifier, image);
    } else {
        log_.debug("no thumbnail for window %{public}u; keeping application-icon fallback", windowIdentifier);
    }
    // Answers taken without a task come through here too, and then there may be no entry to
    // remove.
    thumbnailCaptureTasksByWindowIdentifier_.erase(windowIdentifier);
}

} // namespace wendlo
