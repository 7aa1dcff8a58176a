/*
 * Types on a Wayland compositor through the virtual-keyboard protocol, whose interfaces are
 * described by hand in the tables below. `open` connects, binds a seat and the manager, creates
 * the keyboard and hands over a US keymap; keys may be sent only after that. Each key event goes
 * out as its own request. For Alt, Shift and Control the modifier state follows in a second one,
 * using masks taken from the same keymap the compositor received.
 */
#include "VirtualKeyboard.h"

#include <cstring>
#include <linux/input-event-codes.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace wendlo::testing {

namespace {

// The virtual-keyboard protocol (version 1), by its published definition: the manager makes a
// keyboard for a seat; the keyboard takes a keymap, keys and the modifier state.
extern const wl_interface keyboardInterface;
// One entry per argument of "on": the seat passed as an object and the keyboard created as a new
// id.
const wl_interface* createTypes[] = {&wl_seat_interface, &keyboardInterface};
// Plain arguments have no interface. Four entries are enough for the longest signature, "uuuu".
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};
// In the signatures `u` is an unsigned number and `h` a file descriptor. A request's position in
// this array is its opcode, so the order must match `KeyboardRequest`.
const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes},
    {"key", "uuu", noTypes},
    {"modifiers", "uuuu", noTypes},
    {"destroy", "", noTypes},
};
// The numbers are the interface's version and its count of requests; the 0 says that it has no
// events. The counts must agree with the arrays.
const wl_interface managerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};
const wl_interface keyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr};
enum KeyboardRequest : std::uint32_t {
    keymapOpcode = 0,
    keyOpcode = 1,
    modifiersOpcode = 2,
    destroyOpcode = 3
};

// libwayland's client objects are all `wl_proxy` underneath. The protocol's own types are only
// declared, never defined, so the cast goes through `void*`.
wl_proxy* proxy(void* object) {
    return static_cast<wl_proxy*>(object);
}

// Filled by the registry listener while `open` waits in its first roundtrip.
struct Bindings {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto& bindings = *static_cast<Bindings*>(data);
        // The first seat wins, and later ones are left unbound.
        if (std::string_view(interface) == "wl_seat" && !bindings.seat) {
            bindings.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::string_view(interface) == managerInterface.name && !bindings.manager) {
            bindings.manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &managerInterface, 1));
        }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

// The system's US keymap as text, with the masks of Alt, Shift and Control in it.
struct Keymap {
    // Empty when the keymap could not be compiled or written out; `open` checks this.
    std::string text;
    std::uint32_t alt = 0;
    std::uint32_t shift = 0;
    std::uint32_t control = 0;
};

// Text and masks come from one compiled keymap, so the bits sent later mean the same to the
// compositor that parses the text.
Keymap usKeymap() {
    Keymap keymap;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{nullptr, nullptr, "us", nullptr, nullptr};
    xkb_keymap* compiled =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (compiled) {
        if (char* text = xkb_keymap_get_as_string(compiled, XKB_KEYMAP_FORMAT_TEXT_V1)) {
            keymap.text = text;
            std::free(text);
        }
        // A mask is the bit at the modifier's index: index 3 gives 1 << 3 = 8.
        keymap.alt = 1u << xkb_keymap_mod_get_index(compiled, XKB_MOD_NAME_ALT);
        keymap.shift = 1u << xkb_keymap_mod_get_index(compiled, XKB_MOD_NAME_SHIFT);
        keymap.control = 1u << xkb_keymap_mod_get_index(compiled, XKB_MOD_NAME_CTRL);
        xkb_keymap_unref(compiled);
    }
    if (context) {
        xkb_context_unref(context);
    }
    return keymap;
}

} // namespace

// Every early return destroys the partly built keyboard, whose destructor releases just those
// objects that were already set.
std::unique_ptr<VirtualKeyboard> VirtualKeyboard::open(const std::string& waylandDisplay,
                                                       std::string& whyNot) {
    auto keyboard = std::make_unique<VirtualKeyboard>();
    keyboard->display_ = wl_display_connect(waylandDisplay.c_str());
    if (!keyboard->display_) {
        whyNot = "cannot connect to " + waylandDisplay;
        return nullptr;
    }
    Bindings bindings;
    keyboard->registry_ = wl_display_get_registry(keyboard->display_);
    wl_registry_add_listener(keyboard->registry_, &registryListener, &bindings);
    // The globals are announced through events, so the bindings stay empty until this roundtrip
    // has dispatched them.
    wl_display_roundtrip(keyboard->display_);
    keyboard->seat_ = bindings.seat;
    keyboard->manager_ = bindings.manager;
    if (!keyboard->seat_ || !keyboard->manager_) {
        whyNot = "the compositor offers no seat or no virtual keyboards";
        return nullptr;
    }
    const Keymap keymap = usKeymap();
    if (keymap.text.empty()) {
        whyNot = "xkbcommon has no US keymap";
        return nullptr;
    }
    keyboard->alt_ = keymap.alt;
    keyboard->shift_ = keymap.shift;
    keyboard->control_ = keymap.control;
    // Opcode 0 is the manager's only request. The arguments follow "on": the seat, then a null in
    // the place of the new id, which libwayland fills in.
    keyboard->keyboard_ = static_cast<zwp_virtual_keyboard_v1*>(static_cast<void*>(wl_proxy_marshal_flags(
        proxy(keyboard->manager_), 0, &keyboardInterface, 1, 0, keyboard->seat_, nullptr)));
    const int descriptor = ::memfd_create("wendlo-test-keymap", MFD_CLOEXEC);
    // The terminating zero is part of the text handed over, so it counts in the size.
    const std::size_t size = keymap.text.size() + 1;
    if (descriptor < 0 || ::write(descriptor, keymap.text.c_str(), size) != static_cast<ssize_t>(size)) {
        whyNot = "cannot hand the keymap over";
        return nullptr;
    }
    // libwayland duplicates the descriptor while marshalling, so this one can be closed before the
    // request is flushed.
    wl_proxy_marshal_flags(proxy(keyboard->keyboard_), keymapOpcode, nullptr, 1, 0,
                           std::uint32_t{WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1}, descriptor, std::uint32_t(size));
    ::close(descriptor);
    // Waits until the compositor has handled the requests so far, so that a protocol error shows
    // up here and not at the first key.
    if (wl_display_roundtrip(keyboard->display_) < 0) {
        whyNot = "the compositor refused the virtual keyboard";
        return nullptr;
    }
    return keyboard;
}

// Proxies go before the connection they belong to. The keyboard has a destroy request, sent and
// freed in one step by the flag; the manager has none, so only its local proxy is freed.
VirtualKeyboard::~VirtualKeyboard() {
    if (keyboard_) {
        wl_proxy_marshal_flags(proxy(keyboard_), destroyOpcode, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    }
    if (manager_) {
        wl_proxy_destroy(proxy(manager_));
    }
    if (seat_) {
        wl_seat_destroy(seat_);
    }
    if (registry_) {
        wl_registry_destroy(registry_);
    }
    if (display_) {
        // Makes sure that the compositor has handled the destroy request before the connection
        // closes.
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
}

void VirtualKeyboard::press(std::uint32_t key) {
    this->key(key, true);
}

void VirtualKeyboard::release(std::uint32_t key) {
    this->key(key, false);
}

// Modifiers held by an earlier `press` stay in force: pressing KEY_LEFTALT, tapping KEY_TAB and
// releasing KEY_LEFTALT gives Alt+Tab.
void VirtualKeyboard::tap(std::uint32_t key) {
    press(key);
    release(key);
}

// `key` is a code from linux/input-event-codes.h. The time sent is a counter that grows by one per
// event, which keeps events in order without reading a clock.
void VirtualKeyboard::key(std::uint32_t key, bool pressed) {
    wl_proxy_marshal_flags(
        proxy(keyboard_), keyOpcode, nullptr, 1, 0, time_++, key,
        std::uint32_t(pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED));
    std::uint32_t modifier = 0;
    if (key == KEY_LEFTALT || key == KEY_RIGHTALT) {
        modifier = alt_;
    } else if (key == KEY_LEFTSHIFT || key == KEY_RIGHTSHIFT) {
        modifier = shift_;
    } else if (key == KEY_LEFTCTRL || key == KEY_RIGHTCTRL) {
        modifier = control_;
    }
    if (modifier) {
        // With Alt as 8 and Shift as 1, pressing both takes the state from 0 to 8 to 9, and
        // releasing Alt leaves 9 & ~8 = 1.
        depressed_ = pressed ? depressed_ | modifier : depressed_ & ~modifier;
        sendModifiers();
    }
    // Marshalling only fills a buffer; without the flush the key could stay there until some later
    // call.
    wl_display_flush(display_);
}

// Sends the complete state, not a change. The three zeros are the latched modifiers, the locked
// modifiers and the layout group, which this keyboard does not use.
void VirtualKeyboard::sendModifiers() {
    wl_proxy_marshal_flags(proxy(keyboard_), modifiersOpcode, nullptr, 1, 0, depressed_, std::uint32_t{0},
                           std::uint32_t{0}, std::uint32_t{0});
}

} // namespace wendlo::testing
