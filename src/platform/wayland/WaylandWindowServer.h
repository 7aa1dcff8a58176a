#pragma once

#include "platform/WindowServer.h"
#include "platform/wayland/WaylandSession.h"

#include <memory>
#include <unordered_map>

namespace wendlo {

// The window list over the session's model: the toplevels most recently activated first (the
// protocol tells no stacking), numbered by the session, with the frame of their output as bounds (the
// numbers the Accessibility frame reports). Every toplevel is a window of layer 0; a minimised one is
// not on screen. The owner name is the app id. Lists are built once per model generation and option
// set.
class WaylandWindowServer final : public WindowServer {
public:
    explicit WaylandWindowServer(std::shared_ptr<WaylandSession> session) : session_(std::move(session)) {}

    CFValue copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const override;

private:
    struct CachedList {
        std::uint64_t generation = 0;
        CFValue list;
    };
    std::shared_ptr<WaylandSession> session_;
    mutable std::unordered_map<std::uint32_t, CachedList> cache_;
};

} // namespace wendlo
