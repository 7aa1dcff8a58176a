/*
 * Plays and observes the keyboard of an X display over a separate connection. Key names become key
 * codes through the XKB keymap read at construction, XTEST injects them, and the server delivers
 * them to whichever window has the focus or holds a grab. Events for the client's own window wait
 * on the connection until drain() moves them into the record that the query methods search. Check
 * isReady() before the rest, as the other methods use the keymap untested; to receive keys, call
 * focus() and wait for hasFocus() first.
 */
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace wendlo::testing {

// The keyboard of the display, on a connection of its own: keys pressed and released through XTEST,
// named by their XKB key names; with a window, also a focusable client that records the keys it
// receives.
class KeyboardTestClient {
public:
    struct Key {
        bool pressed;
        std::string keyName;
    };
    // With none, window_ stays XCB_WINDOW_NONE: the object can still inject keys and probe grabs,
    // but records no keys.
    enum class Window { focusable, none };

    // A failed connection leaves the keymap null, so isReady() answers false. xcb_connect returns
    // an object even on failure, which is why the destructor disconnects without a check.
    explicit KeyboardTestClient(const std::string& displayName, Window withWindow = Window::focusable) {
        connection_ = xcb_connect(displayName.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        setUpKeymap();
        if (withWindow == Window::focusable) {
            makeWindow();
        }
    }
    ~KeyboardTestClient() {
        if (keymap_) {
            xkb_keymap_unref(keymap_);
        }
        if (context_) {
            xkb_context_unref(context_);
        }
        xcb_disconnect(connection_);
    }
    // The destructor releases raw handles, so a copy would release them twice.
    KeyboardTestClient(const KeyboardTestClient&) = delete;
    KeyboardTestClient& operator=(const KeyboardTestClient&) = delete;

    bool isReady() const { return !xcb_connection_has_error(connection_) && keymap_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t window() const { return window_; }

    // Asks the window manager, as a pager would, and the server.
    void focus() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = atom("_NET_ACTIVE_WINDOW");
        // Source indication 2 marks a request from a pager, which stands for a direct user action;
        // window managers may refuse the same request from an ordinary application.
        message.data.data32[0] = 2;
        // Sent to the root with the substructure masks, because the window manager selects those
        // there and so receives the message.
        xcb_send_event(connection_, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        // Works without a window manager too. If the window is not viewable yet, the server
        // refuses with an error and the focus stays where it was, so callers have to poll
        // hasFocus() and may need to ask again.
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    bool hasFocus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const bool focused = reply && reply->focus == window_;
        std::free(reply);
        return focused;
    }

    void press(const char* keyName) { fake(XCB_KEY_PRESS, keyName); }
    void release(const char* keyName) { fake(XCB_KEY_RELEASE, keyName); }
    void tap(const char* keyName) {
        press(keyName);
        release(keyName);
    }

    // Reads what has arrived; answers whether anything did.
    bool drain() {
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks events made by SendEvent. Masking it counts those as well: 0x82
            // becomes 2, a key press.
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
                const char* name = xkb_keymap_key_get_name(keymap_, key->detail);
                // A key code without a name in the keymap is kept as "?", so the event still shows
                // up in the record.
                received_.push_back({type == XCB_KEY_PRESS, name ? name : "?"});
                any = true;
            }
            // Errors and focus changes are freed here without setting the result, so true means
            // that at least one key event came.
            std::free(event);
        }
        return any;
    }
    const std::vector<Key>& received() const { return received_; }
    void clearReceived() { received_.clear(); }
    // "TAB down", "TAB up" for every event of these keys, in order.
    std::vector<std::string> receivedOf(const std::vector<std::string>& keyNames) const {
        std::vector<std::string> lines;
        // Works on what drain() has stored. With TAB down, LALT down, TAB up recorded, asking for
        // {"TAB"} gives "TAB down", "TAB up". A name listed twice yields its lines twice.
        for (const Key& key : received_) {
            for (const std::string& name : keyNames) {
                if (key.keyName == name) {
                    lines.push_back(name + (key.pressed ? " down" : " up"));
                }
            }
        }
        return lines;
    }
    bool hasReceived(const std::string& keyName, bool pressed) const {
        // Searches what was drained since the last clearReceived(), regardless of order or of how
        // often the key came.
        for (const Key& key : received_) {
            if (key.keyName == keyName && key.pressed == pressed) {
                return true;
            }
        }
        return false;
    }

    // The keys the server counts as down (QueryKeymap), by name.
    std::vector<std::string> keysDownAtServer() {
        std::vector<std::string> names;
        xcb_query_keymap_reply_t* reply =
            xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr);
        // X key codes start at 8, and the reply holds one bit per code: code 23 is byte 2, bit 7.
        // A failed query gives no reply, so the loop does not run and the list is empty.
        for (int keyCode = 8; reply && keyCode < 256; ++keyCode) {
            if (reply->keys[keyCode / 8] & (1 << (keyCode % 8))) {
                const char* name = xkb_keymap_key_get_name(keymap_, static_cast<xkb_keycode_t>(keyCode));
                names.push_back(name ? name : std::to_string(keyCode));
            }
        }
        std::free(reply);
        return names;
    }
    // Whether this client could take the whole keyboard now (it gives it back at once): nobody else
    // holds it and it is not frozen.
    bool canGrabKeyboard() {
        xcb_grab_keyboard_reply_t* reply =
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 0, rootWindow(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (grabbed) {
            // Flushed at once, since a release left in the output buffer would keep the keyboard
            // from other clients.
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
            xcb_flush(connection_);
        }
        return grabbed;
    }
    // Whether another client has grabbed this key with exactly these core modifiers on the root.
    bool isGrabbedElsewhere(const char* keyName, std::uint16_t modifiers) {
        const auto keyCode = static_cast<xcb_keycode_t>(xkb_keymap_key_by_name(keymap_, keyName));
        // Found out by trying: the server refuses a combination that another client holds. A grab
        // made earlier by this same connection is replaced without an error, so it does not count
        // as elsewhere, and the ungrab below then removes it.
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_grab_key_checked(connection_, 0, rootWindow(), modifiers, keyCode,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool elsewhere = error && error->error_code == 10; // BadAccess
        if (!error) {
            xcb_ungrab_key(connection_, keyCode, rootWindow(), modifiers);
            xcb_flush(connection_);
        }
        std::free(error);
        return elsewhere;
    }

private:
    xcb_window_t rootWindow() const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    void setUpKeymap() {
        // The extension has to be negotiated on this connection before the device id and keymap
        // can be asked for.
        xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // A snapshot: a keyboard layout changed on the server later is not followed. Null on
        // failure, which isReady() reports.
        keymap_ = xkb_x11_keymap_new_from_device(context_, connection_,
                                                 xkb_x11_get_core_keyboard_device_id(connection_),
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS);
    }

    void makeWindow() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        // The values must stand in the order of their mask bits, so the background pixel comes
        // before the event mask.
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS |
                                                                 XCB_EVENT_MASK_KEY_RELEASE |
                                                                 XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string title = "Keyboard client";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        // WM_HINTS: input wanted.
        const std::uint32_t hints[9] = {1u, 1u, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                            32, 9, hints);
        // Mapped last, because a window manager reads the title and hints when it takes the window
        // in.
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }

    // Creates the atom if the server does not know it yet; XCB_ATOM_NONE means that the request
    // failed.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    void fake(std::uint8_t type, const char* keyName) {
        const xkb_keycode_t keyCode = xkb_keymap_key_by_name(keymap_, keyName);
        // The event type is the XTEST request's type, and the time of 0 means without delay. The
        // root and the coordinates matter for pointer motion, not for keys.
        xcb_test_fake_input(connection_, type, static_cast<std::uint8_t>(keyCode), XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    std::vector<Key> received_;
};

} // namespace wendlo::testing
