#pragma once

#include "platform/Observable.h"
#include "platform/RunLoop.h"
#include "platform/x11/X11ClientModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wendlo {

// Follows what the window manager makes of the program's activation requests, by the focus changes
// the model reports, on the run loop's clock. Without a run loop nothing is followed.
//
// The activation check: a window that is not active `activationFollowUpDelay` seconds after the
// request is marked as demanding attention (and that is logged). The check is left out when the
// window went where the window manager was right to send the focus (a modal dialog of the window) or
// takes no input, and it ends at any later request or focus change to a window other than the one that
// last had the focus at the request, which then tell where the focus is.
//
// The settling: work that must wait for the window manager's answer to the last request runs once the
// window became active, at once when none is waiting, and at the latest `activationSettleLimit` seconds
// after the request. What is drawn in the meantime (the windows a closing panel uncovers) would
// otherwise queue at the server ahead of the window manager's focus change.
class X11ActivationSettling : public std::enable_shared_from_this<X11ActivationSettling> {
public:
    static constexpr double activationFollowUpDelay = 0.2;
    static constexpr double activationSettleLimit = 0.05;

    // `requestAttention` asks the window manager to mark a window as demanding attention.
    static std::shared_ptr<X11ActivationSettling> make(std::shared_ptr<X11ClientModel> model,
                                                       std::function<void(xcb_window_t)> requestAttention);

    void setRunLoop(std::shared_ptr<RunLoop> runLoop) { runLoop_ = std::move(runLoop); }
    // The program asked the window manager to make `window` active.
    void activationRequested(xcb_window_t window);
    void whenActivationSettles(std::function<void()> action);
    // For tests: how many checks have come due, whatever they found.
    std::uint64_t activationChecksDueForTesting() const { return activationChecksDue_; }

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    X11ActivationSettling(ConstructionKey, std::shared_ptr<X11ClientModel> model,
                          std::function<void(xcb_window_t)> requestAttention);

private:
    void focusChanged(xcb_window_t window);
    void followUpActivation(xcb_window_t window, std::uint64_t check);
    // The active window is `window` or a dialog transient for it (or for one of its dialogs).
    bool focusIsWithin(xcb_window_t window) const;
    void settleActivation();

    std::shared_ptr<X11ClientModel> model_;
    std::function<void(xcb_window_t)> requestAttention_;
    std::shared_ptr<RunLoop> runLoop_;
    Subscription modelSubscription_;
    xcb_window_t awaitedActivation_ = XCB_WINDOW_NONE;
    std::uint64_t activationRequests_ = 0;
    // The activation check still open; 0 when a later focus change has ended it.
    std::uint64_t openActivationCheck_ = 0;
    xcb_window_t activationCheckWindow_ = XCB_WINDOW_NONE;
    // The last window to have the focus, and which one it was when the open check was made: the focus
    // coming back to that one ends nothing.
    xcb_window_t lastFocusedWindow_ = XCB_WINDOW_NONE;
    xcb_window_t activationCheckFocusBefore_ = XCB_WINDOW_NONE;
    std::uint64_t activationChecks_ = 0;
    std::uint64_t activationChecksDue_ = 0;
    std::vector<std::function<void()>> afterActivation_;
};

} // namespace wendlo
