#pragma once

#include "platform/WindowServer.h"
#include "platform/x11/X11Session.h"

#include <memory>
#include <unordered_map>

namespace wendlo {

// The window list over the session's model: the managed clients front to back, numbered by their
// client window, with their client area as bounds (the numbers the Accessibility frame reports, so
// the pairing matches on the first candidate). Layers, desktop elements and being on screen are the
// window's classification (X11WindowClassification.h).
// Lists are built once per model generation and option set.
class X11WindowServer final : public WindowServer {
public:
    explicit X11WindowServer(std::shared_ptr<X11Session> session) : session_(std::move(session)) {}

    CFValue copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const override;

private:
    struct CachedList {
        std::uint64_t generation = 0;
        CFValue list;
    };
    std::shared_ptr<X11Session> session_;
    mutable std::unordered_map<std::uint32_t, CachedList> cache_;
};

} // namespace wendlo
