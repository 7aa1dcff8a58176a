#pragma once

#include "platform/EventTap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace wendlo {

// The compositor's keyboard as a Wayland client sees it: the keymap the compositor sends (xkbcommon
// text), and the modifier state from its modifiers events. Translates a wl_keyboard key (an evdev
// code; XKB's is 8 more) to the engine's key code by the XKB name of its position, and the modifier
// state to the engine's flags: Alt (or Meta where no key is Alt) is Option, Super is Command.
class WaylandKeyboardState {
public:
    // The keymap compiled from the compositor's text; null when xkbcommon cannot compile it.
    static std::unique_ptr<WaylandKeyboardState> fromKeymapText(std::string_view text);
    // A keymap of the system's rules for `layout` ("us", "de"), as a compositor makes its default one:
    // for tests and for a compositor that sends none.
    static std::unique_ptr<WaylandKeyboardState> fromLayout(const char* layout);
    ~WaylandKeyboardState();
    WaylandKeyboardState(const WaylandKeyboardState&) = delete;
    WaylandKeyboardState& operator=(const WaylandKeyboardState&) = delete;

    // The engine's key code of the key `key` (a wl_keyboard key code), by the XKB name of its position;
    // where the keymap does not name its keys by position (a virtual keyboard's), that of the key that
    // types the same on a US keyboard; a code of its own, never one of the engine's, for a key without
    // a place on the engine's keyboard.
    std::int64_t virtualKeyCode(std::uint32_t key) const;
    // Every key of the keymap with its name and what it types on its first level.
    void forEachKey(const std::function<void(const char* name, std::uint32_t keysym)>& visit) const;
    // What the key types in the current state (one character), into the event's text.
    void setTypedText(Event& event, std::uint32_t key) const;

    // The wl_keyboard modifiers event.
    void updateModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                         std::uint32_t group);
    // Shift, Control, Option and Command as the modifiers are now; locks add nothing.
    EventFlags modifierFlags() const;
    // The mask of the modifier of that XKB name ("Mod1", "Shift", "Control"), as a compositor sends it
    // in its modifiers events; 0 for a modifier this keymap lacks.
    std::uint32_t modifierMask(const char* name) const;

private:
    WaylandKeyboardState(xkb_context* context, xkb_keymap* keymap);

    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
};

} // namespace wendlo
