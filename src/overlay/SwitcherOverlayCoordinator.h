#pragma once

#include "overlay/SwitcherOverlayCardMetrics.h"
#include "overlay/SwitcherOverlayObserver.h"
#include "overlay/SwitcherOverlayViewModel.h"
#include "platform/Logging.h"
#include "platform/Screens.h"
#include "platform/SwitcherOverlayPanel.h"
#include "switcher/SwitcherProtocols.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace wendlo {

// Builds the panel once, with its content bound to the view model: the Qt panel and views in the
// running program, a recording panel in tests and the plain simulation.
using SwitcherOverlayPanelFactory =
    std::function<std::shared_ptr<SwitcherOverlayPanel>(std::shared_ptr<const SwitcherOverlayViewModel>)>;

// The one way the application shows and hides the overlay: fills the view model, sizes the panel,
// centres it in the visible frame of the screen under the pointer and orders it in without
// activating anything. A grid with more rows than the panel has room for shows a window of them that
// keeps the selection's row and its neighbours in view, scrolling row by row. Hidden or presented, mirrored
// by `isPresented`; the panel is created once and only ordered in and out. Thumbnails are requested once per
// window and presentation; a request is cancelled by the next presentation or dismissal, and its late result
// is then dropped. Only a request the capture service cannot answer at once waits in a task.
//
// Each presentation, selection change and dismissal is then told to the observers, in the order they
// were added. An observer is held weakly: it observes until it is destroyed, and one added while the
// others are being told is first told of the next change.
//
// Create it with std::make_shared: the thumbnail requests hold it weakly. Main thread only.
class SwitcherOverlayCoordinator final : public SwitcherOverlayPresenting,
                                         public std::enable_shared_from_this<SwitcherOverlayCoordinator> {
public:
    SwitcherOverlayCoordinator(std::shared_ptr<WindowThumbnailCaptureService> thumbnailCaptureService,
                               std::shared_ptr<PreferencesProviding> preferencesProvider,
                               std::shared_ptr<const Screens> screens,
                               std::shared_ptr<const PointerLocation> pointerLocation,
                               const SwitcherOverlayPanelFactory& makePanel);
    ~SwitcherOverlayCoordinator() override;

    bool isPresented() const override { return isPresented_; }
    // The view model keeps `windows` itself, not a copy.
    void presentSwitcher(SharedSwitchableWindows windows, std::ptrdiff_t selectedIndex) override;
    void updateSelection(std::ptrdiff_t selectedIndex) override;
    void presentLauncher(const LauncherOverlayPresentation& presentation) override;
    void dismiss() override;
    // Lays `windows` out as an Option-Tab would, with the previews the capture service has at hand,
    // and has the panel draw that where nobody sees it; the view model stays as drawn. A presentation
    // of the same windows then has nothing to draw again but what changed since: it still asks for
    // those previews (the service answers at once for a window not drawn in since), and only a
    // different one is drawn again. Does nothing while presented.
    void prepareSwitcherPresentation(SharedSwitchableWindows windows);

    void addObserver(std::weak_ptr<SwitcherOverlayObserver> observer);

    const SwitcherOverlayViewModel& viewModel() const { return *viewModel_; }
    // The launcher's mode key as the desktop names it ("\u2325\u2423" on the Mac, "Alt+Space" on X11).
    void setLauncherModeKeys(std::string_view keys) {
        viewModel_->setLauncherModeHint(std::string(keys) + " mode");
    }
    SwitcherOverlayPanel& panel() const { return *panel_; }
    std::size_t pendingThumbnailRequestCount() const {
        return thumbnailCaptureTasksByWindowIdentifier_.size();
    }

    // The first screen whose frame holds the pointer, else the main screen, else none.
    std::optional<ScreenDescription> screenUnderMouseCursor() const;

private:
    // Tells every live observer, without allocating: a selection change is told at every Tab.
    template <class Tell>
    void tellObservers(const Tell& tell) const;
    void cancelThumbnailCaptureTasks();
    void requestThumbnails(const std::vector<SwitchableWindow>& windows);
    void showPanel(Size size, const std::optional<ScreenDescription>& screen);
    Rect layOutSwitcher(SharedSwitchableWindows windows, std::ptrdiff_t selectedIndex,
                        const SwitcherPreferences& preferences);
    std::ptrdiff_t firstVisibleRowForSelection(std::ptrdiff_t currentFirstRow) const;
    void receiveThumbnail(WindowIdentifier windowIdentifier, const ImageReference& image);
    static Task<void> awaitThumbnail(std::weak_ptr<SwitcherOverlayCoordinator> weakCoordinator,
                                     WindowIdentifier windowIdentifier, Task<ImageReference> capture);

    bool isPresented_ = false;
    std::optional<ScreenDescription> presentedScreen_; // of the switcher presented last
    std::ptrdiff_t rowCount_ = 1;                      // of its grid
    std::ptrdiff_t visibleRowCount_ = 1;
    std::shared_ptr<WindowThumbnailCaptureService> thumbnailCaptureService_;
    std::shared_ptr<PreferencesProviding> preferencesProvider_;
    std::shared_ptr<const Screens> screens_;
    std::shared_ptr<const PointerLocation> pointerLocation_;
    std::shared_ptr<SwitcherOverlayViewModel> viewModel_ = std::make_shared<SwitcherOverlayViewModel>();
    std::shared_ptr<SwitcherOverlayPanel> panel_;
    std::map<WindowIdentifier, Task<void>> thumbnailCaptureTasksByWindowIdentifier_;
    // While thumbnails are being requested: those that came back at once.
    std::optional<ThumbnailsByWindowIdentifier> immediateThumbnails_;
    // The view model's previews were drawn ahead, not asked for by a presentation.
    bool thumbnailsDrawnAhead_ = false;
    std::vector<std::weak_ptr<SwitcherOverlayObserver>> observers_;
    Logger log_{LogCategory::overlay};
};

// Clamps a selection into the list: 0 for an empty list.
std::ptrdiff_t clampedSelectionIndex(std::ptrdiff_t index, std::size_t count);

} // namespace wendlo
