#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SessionAtoms.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// The EWMH window manager of the display, as _NET_SUPPORTING_WM_CHECK names it: whether there is one,
// its name (_NET_WM_NAME of its check window) and what it supports (_NET_SUPPORTED).
class X11WindowManager {
public:
    X11WindowManager(std::shared_ptr<X11Connection> connection, std::shared_ptr<const X11SessionAtoms> atoms);

    // Reads it again (one round trip per property): at start and when the check changes.
    void read();

    // Empty without an EWMH window manager.
    bool isPresent() const { return checkWindow_ != XCB_WINDOW_NONE; }
    const std::string& name() const { return name_; }
    bool supports(std::string_view atomName) const;

private:
    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<const X11SessionAtoms> atoms_;
    xcb_window_t checkWindow_ = XCB_WINDOW_NONE;
    std::string name_;
    std::vector<xcb_atom_t> supported_;
};

} // namespace wendlo
