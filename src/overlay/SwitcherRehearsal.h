#pragma once

#include "overlay/SwitcherOverlayCoordinator.h"
#include "overlay/SwitcherOverlayObserver.h"
#include "platform/RunLoop.h"
#include "switcher/SwitcherProtocols.h"

#include <cstdint>
#include <memory>

namespace wendlo {

// Draws the next Option-Tab's switcher ahead, for a desktop whose panel keeps what it drew while it
// is down (X11). An observer of the overlay's presentations (`make` adds it), also told of changes to
// the windows:
// once the desktop has settled after a dismissal or a change, it lays out the switcher a press would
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

    // Observing `overlay`.
    static std::shared_ptr<SwitcherRehearsal>
    make(std::shared_ptr<WindowEnumerationService> enumeration,
         std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
         const std::shared_ptr<SwitcherOverlayCoordinator>& overlay, std::shared_ptr<RunLoop> runLoop);

    SwitcherRehearsal(std::shared_ptr<WindowEnumerationService> enumeration,
                      std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                      std::weak_ptr<SwitcherOverlayCoordinator> overlay, std::shared_ptr<RunLoop> runLoop);

    // Now, unless the overlay is presented.
    void rehearse();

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
    std::uint64_t changes_ = 0; // presentations, dismissals and changes of the windows
};

} // namespace wendlo
