#pragma once

#include "platform/Logging.h"
#include "platform/Observable.h"

#include <memory>

struct wl_keyboard;

namespace wendlo {

class WaylandConnection;
class WaylandEventTapSystem;

// The seat's wl_keyboard on the program's own connection, handed to the event taps: the compositor
// sends it the keys only while a surface of this connection (the overlay panel) has the keyboard
// focus. Taken whenever the seat has a keyboard, and released when it has none (a keyboard comes and
// goes with its devices; a virtual one lives as long as its client).
class WaylandSeatKeyboard {
public:
    WaylandSeatKeyboard(std::shared_ptr<WaylandConnection> connection,
                        std::weak_ptr<WaylandEventTapSystem> taps);
    ~WaylandSeatKeyboard();
    WaylandSeatKeyboard(const WaylandSeatKeyboard&) = delete;
    WaylandSeatKeyboard& operator=(const WaylandSeatKeyboard&) = delete;

    bool hasKeyboard() const { return keyboard_ != nullptr; }

private:
    struct Listener;
    void capabilitiesChanged();
    void release();

    std::shared_ptr<WaylandConnection> connection_;
    std::weak_ptr<WaylandEventTapSystem> taps_;
    Subscription capabilities_;
    wl_keyboard* keyboard_ = nullptr;
    Logger log_{LogCategory::shortcutInterception};
};

} // namespace wendlo
