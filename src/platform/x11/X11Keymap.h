#pragma once

#include "platform/EventTap.h"
#include "platform/Logging.h"
#include "platform/x11/X11KeyboardMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace wendlo {

class X11ComposeSequence;

// The keyboard of one display as xkbcommon reads it: which X key code sits at which of the engine's
// key positions, which core modifier bits carry Alt, Super and the locks, the text a key types (with
// dead keys and compose sequences), and the modifiers in effect as the XKB state notifications tell
// them.
//
// `setUp` selects the XKB notifications of the core keyboard on the connection (state, map and
// keyboard changes) and asks for detectable auto-repeat, so that a held key repeats as presses
// alone; `reload` reads the map again after a change. Both log, with their exact texts, why
// shortcuts cannot be intercepted when they fail. Main thread only.
class X11Keymap {
public:
    explicit X11Keymap(xcb_connection_t* connection);
    ~X11Keymap();
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    // Needs the XKB extension; answers whether the map was read.
    bool setUp();
    // Reads the map again; without one (the answer false), nothing is known of the keyboard.
    bool reload();
    bool isLoaded() const { return keymap_ != nullptr; }
    // How often the map was read (once at the start, then after each mapping change).
    std::uint64_t reads() const { return reads_; }

    // The first event code of the XKB extension, whose events share it and differ in their subtype.
    std::uint8_t eventBase() const { return eventBase_; }

    // The engine's key code for the X key code: by XKB key name, else one of its own.
    std::int64_t virtualKeyCode(xcb_keycode_t keyCode) const;
    // The X key code at the engine's key position; nothing when this keyboard has no such key, or
    // only one beyond the core protocol's 255.
    std::optional<xcb_keycode_t> keyCodeFor(std::int64_t virtualKeyCode) const;
    const X11ModifierMasks& masks() const { return masks_; }
    EventFlags flagsForModifierState(std::uint16_t state) const {
        return eventFlagsFromModifierState(state, masks_);
    }

    // Takes an XKB state notification in; answers the modifiers when they changed. The first read of
    // the map takes the server's state, later ones follow the notifications only: the state read then
    // may be ahead of notifications still on their way.
    std::optional<EventFlags> noteState(const void* stateNotify);
    EventFlags modifierFlags() const { return modifierFlags_; }

    // The text the key types in the current state, into `event`. `composing`: a fresh press of a key
    // typed into an interaction of this program, which may be part of a dead-key sequence (the keys of
    // the shortcut grabs are typed at another client and never are).
    void setTypedText(Event& event, xcb_keycode_t keyCode, bool composing);
    // Forgets a dead key typed earlier: a new interaction starts from nothing.
    void resetCompose();

private:
    bool load();
    void free();

    xcb_connection_t* connection_;
    Logger log_{LogCategory::shortcutInterception};
    std::uint8_t eventBase_ = 0;
    std::int32_t device_ = -1;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    X11ModifierMasks masks_;
    std::unique_ptr<X11ComposeSequence> compose_;
    EventFlags modifierFlags_ = 0;
    std::uint64_t reads_ = 0;
};

} // namespace wendlo
