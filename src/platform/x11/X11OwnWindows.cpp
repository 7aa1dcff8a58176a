#include "platform/x11/X11OwnWindows.h"

#include "platform/x11/XcbReply.h"

#include <cstdlib>

namespace wendlo {

X11OwnWindows::X11OwnWindows(std::shared_ptr<X11Connection> connection) : connection_(std::move(connection)) {
    // The subscription ends with this object.
    eventSubscription_ = connection_->observeEvents([this](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_MAP_NOTIFY) {
            return;
        }
        const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
        if (std::erase(toUnmapOnceMapped_, window) > 0) {
            unmap(window);
        }
    });
}

void X11OwnWindows::mapOnTop(xcb_window_t window) {
    // An unmapped window keeps its place in the stack, under whatever was raised since.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_->connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(connection_->connection(), window);
    connection_->flush();
}

void X11OwnWindows::unmap(xcb_window_t window) {
    xcb_unmap_window(connection_->connection(), window);
    connection_->flush();
}

void X11OwnWindows::unmapOnceMapped(xcb_window_t window) {
    xcb_connection_t* c = connection_->connection();
    // Selected before the state is read: a map after the read is then reported to this connection.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    connection_->noteSynchronousReply();
    if (!attributes) {
        return;
    }
    if (attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
        unmap(window);
        return;
    }
    toUnmapOnceMapped_.push_back(window);
}

} // namespace wendlo
