#pragma once

#include "platform/x11/X11ClientModel.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SessionAtoms.h"
#include "platform/x11/X11WindowManager.h"

#include <functional>
#include <memory>

namespace wendlo {

// Requests to the window manager about its clients, as a pager makes them (source indication 2).
// Each carries the server time of the user's input behind it when there is one, so that the window
// manager's focus-stealing prevention lets it through, else the latest server time seen. A window on
// another desktop has its desktop made the current one first, as a pager does: not every window
// manager follows an activation or a raise there.
class X11WindowManagerRequests {
public:
    X11WindowManagerRequests(std::shared_ptr<X11Connection> connection,
                             std::shared_ptr<const X11SessionAtoms> atoms,
                             std::shared_ptr<const X11ClientModel> model,
                             std::shared_ptr<const X11WindowManager> windowManager);

    // Answers the server time of the key the program acts on (XCB_CURRENT_TIME when there is none).
    void setLatestUserInputTime(std::function<xcb_timestamp_t()> latestUserInputTime);

    void requestActivation(xcb_window_t window);
    void requestMinimize(xcb_window_t window);
    void requestRaise(xcb_window_t window);
    // Asks for the window to be marked as demanding attention (as an application asks).
    void requestAttention(xcb_window_t window);

private:
    // The time a request carries: that of the user's input behind it, else the latest server time.
    xcb_timestamp_t requestTime() const;
    void switchToDesktopOf(const X11Client& client, xcb_timestamp_t time);

    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<const X11SessionAtoms> atoms_;
    std::shared_ptr<const X11ClientModel> model_;
    std::shared_ptr<const X11WindowManager> windowManager_;
    std::function<xcb_timestamp_t()> latestUserInputTime_;
    // Property changes are the only events every connection sees that carry the server's time.
    xcb_timestamp_t lastServerTime_ = XCB_CURRENT_TIME;
    Subscription eventSubscription_;
};

} // namespace wendlo
