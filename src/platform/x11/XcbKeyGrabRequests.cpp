/*
 * Asks the X server for passive key grabs on the root window, and reads the window manager's name.
 * Grabs are sent as one batch and their outcomes gathered afterwards. The name lookup follows a
 * window id stored on the root to the window that carries the name; a failed request on the way
 * gives a null reply, not an exception.
 */
#include "platform/x11/XcbKeyGrabRequests.h"

#include "platform/x11/XcbReply.h"

#include <cstring>

namespace wendlo {

std::vector<std::uint8_t> XcbKeyGrabRequests::grab(const std::vector<X11KeyGrab>& keys) {
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(keys.size());
    for (const X11KeyGrab& key : keys) {
        // Every request is issued before the first answer is awaited, so a long list does not wait
        // for a round trip per key.
        cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, key.modifiers, key.keyCode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::vector<std::uint8_t> errors;
    errors.reserve(keys.size());
    for (const xcb_void_cookie_t cookie : cookies) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        // The entry has the same index as its key: 0 when granted, else the X error code, such as
        // 10 (BadAccess) when another client holds the combination.
        errors.push_back(error ? error->error_code : 0);
    }
    xcb_flush(connection_);
    return errors;
}

void XcbKeyGrabRequests::ungrab(const X11KeyGrab& key) {
    // Unchecked and only queued: it leaves with the connection's next flush, ahead of requests
    // made later.
    xcb_ungrab_key(connection_, key.keyCode, root_, key.modifiers);
}

std::string windowManagerNameFromRoot(xcb_connection_t* connection, xcb_window_t root) {
    const auto atom = [connection](const char* name) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    // The length of 256 counts 32-bit units, so at most 1024 bytes of a property are read.
    const auto read = [connection](xcb_window_t window, xcb_atom_t property) {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        return reply;
    };
    const auto check = read(root, atom("_NET_SUPPORTING_WM_CHECK"));
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4) {
        return {};
    }
    xcb_window_t manager = XCB_WINDOW_NONE;
    std::memcpy(&manager, xcb_get_property_value(check.get()), 4);
    for (const xcb_atom_t property : {atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        const auto name = read(manager, property);
        if (name && name->format == 8 && xcb_get_property_value_length(name.get()) > 0) {
            const auto* text = static_cast<const char*>(xcb_get_property_value(name.get()));
            // Property text need not end in a null byte, so the reply's length bounds the search
            // for one.
            return std::string(
                text, strnlen(text, static_cast<std::size_t>(xcb_get_property_value_length(name.get()))));
        }
    }
    return {};
}

} // namespace wendlo
