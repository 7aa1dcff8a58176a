/*
 * Opens a connection of its own to the display, selects substructure notifications on the root
 * window, and keeps the client messages that arrive there. A call to messages() first drains the
 * connection into a stored list and then filters that list by atom, so asking for one type loses
 * none of the others.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace wendlo::testing {

// What another client on the root sees of the window manager requests (a pager's view).
class RootRequestListener {
public:
    explicit RootRequestListener(const std::string& displayName)
        : connection_(xcb_connect(displayName.c_str(), nullptr)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        // The server handles a connection's requests in order, so once this reply is back the mask
        // is in force and later messages are not missed.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~RootRequestListener() { xcb_disconnect(connection_); }

    // The messages of `type` received so far.
    std::vector<xcb_client_message_event_t> messages(xcb_atom_t type) {
        // Polling does not wait: a message still on its way turns up in a later call.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks an event sent by another client with SendEvent, so it is masked
            // off before the comparison.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                received_.push_back(*reinterpret_cast<xcb_client_message_event_t*>(event));
            }
            std::free(event);
        }
        std::vector<xcb_client_message_event_t> matching;
        for (const auto& message : received_) {
            if (message.type == type) {
                matching.push_back(message);
            }
        }
        return matching;
    }

private:
    xcb_connection_t* connection_;
    std::vector<xcb_client_message_event_t> received_;
};

} // namespace wendlo::testing
