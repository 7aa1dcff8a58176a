#pragma once

#include "platform/Observable.h"
#include "platform/x11/X11Connection.h"

#include <memory>
#include <vector>

namespace wendlo {

// Shows and hides the program's own override-redirect windows (the toolkit's) from the adapters'
// connection, without waiting for any reply: the toolkit's own show waits for two.
class X11OwnWindows {
public:
    explicit X11OwnWindows(std::shared_ptr<X11Connection> connection);

    // Maps the window on top of the others, or unmaps it, and flushes.
    void mapOnTop(xcb_window_t window);
    void unmap(xcb_window_t window);
    // Takes down a window that the toolkit is showing for the first time (a show made only to prepare
    // the window): at once when the server has mapped it already, else as soon as it does, so that
    // the toolkit's map cannot arrive after the unmap.
    void unmapOnceMapped(xcb_window_t window);

private:
    std::shared_ptr<X11Connection> connection_;
    std::vector<xcb_window_t> toUnmapOnceMapped_;
    Subscription eventSubscription_;
};

} // namespace wendlo
