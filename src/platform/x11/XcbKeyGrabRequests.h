#pragma once

#include "platform/x11/X11ShortcutGrabs.h"

#include <string>
#include <xcb/xcb.h>

namespace wendlo {

// Passive key grabs on the root window of one connection, asynchronous in both keyboard and
// pointer: the server never waits for this program's answer, so a program that is busy, hung or
// stopped cannot freeze anyone's keyboard. `grab` waits for the server's answers, then flushes.
class XcbKeyGrabRequests final : public X11KeyGrabRequests {
public:
    XcbKeyGrabRequests(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root) {}

    std::vector<std::uint8_t> grab(const std::vector<X11KeyGrab>& keys) override;
    void ungrab(const X11KeyGrab& key) override;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

// The name the window manager gives itself (_NET_WM_NAME, else WM_NAME, of the window the root's
// _NET_SUPPORTING_WM_CHECK names): who likely holds a denied shortcut. Empty when there is none.
std::string windowManagerNameFromRoot(xcb_connection_t* connection, xcb_window_t root);

} // namespace wendlo
