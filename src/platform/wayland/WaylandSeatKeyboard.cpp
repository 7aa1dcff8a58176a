/*
 * Follows the seat's keyboard capability and forwards keyboard events to the event taps. The
 * constructor subscribes to capability changes and then takes up the present state;
 * `capabilitiesChanged` gets or releases the `wl_keyboard` to match it. From then on libwayland
 * calls the `Listener` functions with the object as data, and each event that is passed on goes to
 * the tap system if that still exists. The taps are held weakly, so events that come after they
 * are gone are dropped.
 */
#include "platform/wayland/WaylandSeatKeyboard.h"

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandEventTapSystem.h"

#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client-protocol.h>

namespace wendlo {

struct WaylandSeatKeyboard::Listener {
    static WaylandSeatKeyboard& of(void* data) { return *static_cast<WaylandSeatKeyboard*>(data); }
    static std::shared_ptr<WaylandEventTapSystem> taps(void* data) { return of(data).taps_.lock(); }

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t descriptor,
                       std::uint32_t size) {
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            of(data).log_.error(
                "the compositor sent a keymap of a format other than XKB's (%{public}u); ignored", format);
            ::close(descriptor);
            return;
        }
        // Mapped privately: from version 7 on the compositor may share one read-only map with every client.
        void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
        ::close(descriptor);
        if (text == MAP_FAILED) {
            of(data).log_.error("cannot map the compositor's keymap");
            return;
        }
        // The view covers all `size` bytes of the mapping, which is removed right after the call:
        // the receiver must parse or copy the text before it returns.
        if (const auto system = taps(data)) {
            system->keyboardKeymap(std::string_view(static_cast<const char*>(text), size));
        }
        ::munmap(text, size);
    }
    static void enter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
        if (const auto system = taps(data)) {
            system->keyboardEntered();
        }
    }
    static void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        if (const auto system = taps(data)) {
            system->keyboardLeft();
        }
    }
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state) {
        if (const auto system = taps(data)) {
            system->keyboardKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
        }
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        if (const auto system = taps(data)) {
            system->keyboardModifiers(depressed, latched, locked, group);
        }
    }
    // Empty, but its slot must be filled: libwayland aborts when an event arrives for which the
    // listener holds a null function.
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    // Filled by position, so the order must stay that of the events in `wl_keyboard_listener`.
    static constexpr wl_keyboard_listener listener{keymap, enter, leave, key, modifiers, repeatInfo};
};

WaylandSeatKeyboard::WaylandSeatKeyboard(std::shared_ptr<WaylandConnection> connection,
                                         std::weak_ptr<WaylandEventTapSystem> taps)
    : connection_(std::move(connection)), taps_(std::move(taps)) {
    capabilities_ = connection_->observeSeatCapabilities([this] { capabilitiesChanged(); });
    capabilitiesChanged();
}

WaylandSeatKeyboard::~WaylandSeatKeyboard() {
    // The subscription's handler captures `this`, so it goes before the keyboard is released: no
    // capability change can then take a new one.
    capabilities_.reset();
    release();
}

void WaylandSeatKeyboard::capabilitiesChanged() {
    // Without a seat this is false as well, so a seat that vanishes leads to the same release as a
    // keyboard that does.
    const bool seatHasKeyboard =
        connection_->seat() && (connection_->seatCapabilities() & WL_SEAT_CAPABILITY_KEYBOARD);
    if (seatHasKeyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(connection_->seat());
        wl_keyboard_add_listener(keyboard_, &Listener::listener, this);
    } else if (!seatHasKeyboard && keyboard_) {
        release();
    }
    if (const auto system = taps_.lock()) {
        system->setKeyboardPresent(seatHasKeyboard);
    }
}

void WaylandSeatKeyboard::release() {
    if (!keyboard_) {
        return;
    }
    // The `release` request exists only from version 3 of the interface; for an older keyboard
    // just the client's proxy is destroyed.
    if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard_);
    } else {
        wl_keyboard_destroy(keyboard_);
    }
    // A null pointer makes a second release do nothing, and lets `capabilitiesChanged` take a
    // keyboard again later.
    keyboard_ = nullptr;
}

} // namespace wendlo
