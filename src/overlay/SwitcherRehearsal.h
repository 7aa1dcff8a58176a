#pragma once

#include "overlay/ScreenCaptureKitWindowThumbnailCaptureService.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "overlay/SwitcherOverlayObserver.h"
#include "platform/Observable.h"
#include "platform/RunLoop.h"
#include "switcher/SwitcherProtocols.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace wendlo {

// Draws the next Option-Tab's switcher ahead, for a desktop whose panel keeps what it drew while it
// is down (X11). An observer of the overlay's presentations and of the desktop's changes to the
// windows (`make` subscribes it to both): once the desktop has settled after a dismissal or a
// change, it lays out the switcher a press would
// show then (every window, most recent first, the previous one selected, the previews at hand) and
// has the overlay draw that where nobody sees it. The next press finds its content drawn and only
// shows it; what changed in between is drawn again, and only that. A presentation, or a later
// dismissal or change, cancels a rehearsal that is still waiting.
//
// The waiting rehearsal and the overlay hold it weakly. Main thread only.
class SwitcherRehearsal final : public SwitcherOverlayObserver,
                                public std::enable_shared_from_this<SwitcherRehearsal> {
public:
    // The windows a dismissal uncovers and the one it activates draw at once, and are captured again
    // 0.15 s after they were last drawn in.
    static constexpr double settleDelay = 0.25;

    // Tells of every change to what the next switcher lists (a window opened, closed, retitled,
    // minimised or restored, another one active) until the subscription ends.
    using WindowChanges = std::function<Subscription(std::function<void()> changed)>;

    // Observing `overlay` and, when given, `windowChanges`. `thumbnails` prepares the previews at
    // launch (none: the first switcher is drawn without waiting for them).
    static std::shared_ptr<SwitcherRehearsal>
    make(std::shared_ptr<WindowEnumerationService> enumeration,
         std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
         const std::shared_ptr<SwitcherOverlayCoordinator>& overlay, std::shared_ptr<RunLoop> runLoop,
         std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> thumbnails = nullptr,
         const WindowChanges& windowChanges = {});

    SwitcherRehearsal(std::shared_ptr<WindowEnumerationService> enumeration,
                      std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                      std::weak_ptr<SwitcherOverlayCoordinator> overlay, std::shared_ptr<RunLoop> runLoop);

    // Now, unless the overlay is presented.
    void rehearse();
    // At launch: the first switcher, once the previews of every window are in when `withPreviews`
    // (and there is a thumbnail service), else now.
    void rehearseAtLaunch(bool withPreviews);

    void switcherPresented(const SharedSwitchableWindows&, std::ptrdiff_t) override { ++changes_; }
    void launcherPresented(const LauncherOverlayPresentation&) override { ++changes_; }
    // Rehearses at the next turn, so that a press soon after finds the new order drawn, and again
    // `settleDelay` seconds later with the previews the dismissal made fresh; each unless something
    // is presented before.
    void dismissed() override;
    // A window opened, closed, changed or became active: the same.
    void windowsChanged() { rehearseOnceSettled(); }

private:
    void rehearseOnceSettled();
    void rehearseAfter(double delay, std::uint64_t change);

    std::shared_ptr<WindowEnumerationService> enumeration_;
    std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering_;
    std::weak_ptr<SwitcherOverlayCoordinator> overlay_;
    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> thumbnails_;
    Subscription windowChanges_;
    std::uint64_t changes_ = 0; // presentations, dismissals and changes of the windows
};

} // namespace wendlo
