#pragma once

#include "platform/Image.h"
#include "platform/Observable.h"
#include "platform/x11/X11Session.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace wendlo {

// The icons managed clients carry themselves (_NET_WM_ICON: one or more ARGB images of their own
// sizes). For each size asked, the client's image nearest it (the smallest at least as large, else the
// largest) is scaled once to that size and kept until the property changes (PropertyNotify) or the
// client goes. A property is read when first asked for, with one round trip.
class X11WindowIcons {
public:
    explicit X11WindowIcons(std::shared_ptr<X11Session> session);

    // Null when the window is no managed client or carries no usable icon.
    ImageReference icon(xcb_window_t window, int pixelSide);
    // The side of the largest image the window's icon holds, as last read by `icon`; 0 when it has
    // none or was not read.
    int largestSide(xcb_window_t window) const;

    // The image of a _NET_WM_ICON value nearest `pixelSide`, scaled to it (its aspect ratio kept);
    // null when the value holds no well-formed image.
    static ImageReference imageNearest(const std::vector<std::uint32_t>& value, int pixelSide);

private:
    struct Icons {
        bool read = false;
        int largestSide = 0;
        std::map<int, ImageReference> bySide; // null: none usable
    };
    void forget(xcb_window_t window);

    std::shared_ptr<X11Session> session_;
    xcb_atom_t iconAtom_ = XCB_ATOM_NONE;
    std::unordered_map<xcb_window_t, Icons> icons_;
    Subscription events_;
    Subscription changes_;
};

} // namespace wendlo
