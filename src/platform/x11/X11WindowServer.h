#pragma once

#include "platform/WindowServer.h"
#include "platform/x11/X11Session.h"

#include <memory>
#include <unordered_map>

namespace wendlo {

// The window list over the session's model: the managed clients front to back, numbered by their
// client window, with their client area as bounds (the numbers the Accessibility frame reports, so
// the pairing matches on the first candidate). Layers follow the window type: 0 for normal, dialog
// and untyped windows (and utility, splash and toolbar ones that stay in the taskbar), 20 for docks,
// 23 for notifications, 101 for menus and tooltips, 3 for the other utility kinds; desktop windows
// are desktop elements. On screen: WM_STATE Normal, not hidden, on the current or every desktop.
// Lists are built once per model generation and option set.
class X11WindowServer final : public WindowServer {
public:
    explicit X11WindowServer(std::shared_ptr<X11Session> session) : session_(std::move(session)) {}

    CFValue copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const override;

    static std::int64_t layerOf(const X11Client& client);

private:
    struct CachedList {
        std::uint64_t generation = 0;
        CFValue list;
    };
    std::shared_ptr<X11Session> session_;
    mutable std::unordered_map<std::uint32_t, CachedList> cache_;
};

} // namespace wendlo
