#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace wendlo::testing {

// A keyboard of the test's own on a Wayland desktop, through the compositor's virtual-keyboard
// protocol (zwp_virtual_keyboard_v1, which wtype uses too), on a connection of its own: keys go down
// and up exactly when the test says, so a test holds Alt for as long as it waits for what the program
// shows. The keymap is the system's US one; keys are evdev codes (linux/input-event-codes.h), and the
// modifiers follow the keys pressed (Alt, Shift, Control).
//
// The seat has this keyboard from `open` until the object goes. Every call sends at once.
class VirtualKeyboard {
public:
    // Nothing (and why in `whyNot`) when the compositor cannot be reached or offers no virtual keyboards.
    static std::unique_ptr<VirtualKeyboard> open(const std::string& waylandDisplay, std::string& whyNot);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    void press(std::uint32_t key);
    void release(std::uint32_t key);
    // Presses and releases.
    void tap(std::uint32_t key);

    VirtualKeyboard() = default;

private:
    void key(std::uint32_t key, bool pressed);
    void sendModifiers();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    std::uint32_t alt_ = 0;
    std::uint32_t shift_ = 0;
    std::uint32_t control_ = 0;
    std::uint32_t depressed_ = 0;
    std::uint32_t time_ = 0;
};

} // namespace wendlo::testing
