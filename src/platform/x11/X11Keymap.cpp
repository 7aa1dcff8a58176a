/*
 * Keeps an xkbcommon keymap and state in step with the server's core keyboard, and reads key
 * codes, modifier flags and typed text from them. `setUp` has to succeed first: it makes the
 * context, loads the map and asks the server for XKB events. From then on `reload` replaces the
 * keymap and the state together, and `noteState` feeds modifier and layout changes into the state
 * that `setTypedText` reads. Text may pass through a compose sequence on its way into the event.
 */
#include "platform/x11/X11Keymap.h"

#include "platform/x11/X11ComposeSequence.h"
#include "platform/x11/XcbReply.h"

#include <algorithm>
#include <cstdlib>
#include <string>
// The XKB protocol header names a field `explicit`, which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace wendlo {

namespace {

// Returns how many units were written: none for zero, a lone surrogate or a value past 0x10FFFF.
// Above 0xFFFF a pair is needed: 0x1F600 less 0x10000 is 0xF600, whose upper bits (0x3D) give
// 0xD83D and whose lower ten (0x200) give 0xDE00.
std::size_t utf16From(std::uint32_t codePoint, std::array<char16_t, Event::unicodeCapacity>& units) {
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    if (codePoint < 0x10000) {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    codePoint -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

} // namespace

X11Keymap::X11Keymap(xcb_connection_t* connection) : connection_(connection) {}

X11Keymap::~X11Keymap() {
    free();
    // The compose sequence was made from `context_`, so it goes before the context reference is
    // dropped.
    compose_.reset();
    if (context_) {
        xkb_context_unref(context_);
    }
}

bool X11Keymap::setUp() {
    std::uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                     nullptr, nullptr, &firstEvent, nullptr)) {
        log_.error("the X server has no XKB extension; shortcuts cannot be intercepted");
        return false;
    }
    // The server assigns extension event numbers at run time, so XKB events can only be recognised
    // by this base.
    eventBase_ = firstEvent;
    device_ = xkb_x11_get_core_keyboard_device_id(connection_);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The order of the tests matters: `load` uses both the device and the context, so it runs only
    // when both are there.
    if (device_ < 0 || !context_ || !load()) {
        log_.error("the keyboard map cannot be read; shortcuts cannot be intercepted");
        return false;
    }
    compose_ = std::make_unique<X11ComposeSequence>(context_);
    const auto device = static_cast<xcb_xkb_device_spec_t>(device_);
    constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                       XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                       XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                       XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // `events` is passed both as the types to change and as the types to select in full, with none
    // cleared, so no list of details is needed.
    xcb_xkb_select_events(connection_, device, events, 0, events, mapParts, mapParts, nullptr);
    // A held key repeats as presses alone, without a release before each.
    std::free(xcb_xkb_per_client_flags_reply(
        connection_,
        xcb_xkb_per_client_flags(connection_, device, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    return true;
}

// The context, device and compose sequence from `setUp` are kept. After a failure keymap and state
// are both null; `virtualKeyCode` then falls back to the unmapped code and `keyCodeFor` answers
// nothing.
bool X11Keymap::reload() {
    free();
    if (!load()) {
        log_.error("the keyboard map cannot be read; shortcuts cannot be intercepted");
        return false;
    }
    return true;
}

// Expects `keymap_` and `state_` to be released already, since it overwrites them without dropping
// a reference. On return either both are set or both are null.
bool X11Keymap::load() {
    keymap_ = xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_) {
        return false;
    }
    state_ = xkb_x11_state_new_from_device(keymap_, connection_, device_);
    if (!state_) {
        free();
        return false;
    }
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    X11ModifierKeysyms keysyms;
    // Without a reply the lists stay empty and all masks come out zero, yet the load still counts
    // as done.
    if (mapping) {
        const xcb_keycode_t* keyCodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int index = 0; index < perModifier; ++index) {
                // The reply is one flat table, a row per modifier: with four key codes each, Mod1
                // (index 3) has entries 12 to 15. Unused places hold zero.
                const xcb_keycode_t keyCode = keyCodes[modifier * perModifier + index];
                if (keyCode == 0) {
                    continue;
                }
                // Every level of the first layout is read, so a key with Alt_L plain and Meta_L
                // under Shift contributes both.
                const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, keyCode, 0);
                for (xkb_level_index_t level = 0; level < levels; ++level) {
                    const xkb_keysym_t* symbols = nullptr;
                    const int count = xkb_keymap_key_get_syms_by_level(keymap_, keyCode, 0, level, &symbols);
                    keysyms[static_cast<std::size_t>(modifier)].insert(
                        keysyms[static_cast<std::size_t>(modifier)].end(), symbols, symbols + count);
                }
            }
        }
    }
    masks_ = modifierMasksFrom(keysyms);
    // Only the first successful load takes the flags from the server's state. After a reload they
    // stay as last reported, so `noteState` still sees a difference and tells of it. The mask 0xFF
    // keeps the eight core modifiers.
    if (reads_++ == 0) {
        modifierFlags_ = flagsForModifierState(
            static_cast<std::uint16_t>(xkb_state_serialize_mods(state_, XKB_STATE_MODS_EFFECTIVE) & 0xFF));
    }
    return true;
}

// Nulling the pointers lets this run again on an empty object, as the destructor does after a
// failed load.
void X11Keymap::free() {
    if (state_) {
        xkb_state_unref(state_);
        state_ = nullptr;
    }
    if (keymap_) {
        xkb_keymap_unref(keymap_);
        keymap_ = nullptr;
    }
}

std::int64_t X11Keymap::virtualKeyCode(xcb_keycode_t keyCode) const {
    const char* name = keymap_ ? xkb_keymap_key_get_name(keymap_, keyCode) : nullptr;
    // A key without a name, or with a name the engine has no key for, still gets a code of its own
    // from its X key code.
    return (name ? virtualKeyCodeForKeyName(name) : std::nullopt).value_or(unmappedVirtualKeyCode(keyCode));
}

std::optional<xcb_keycode_t> X11Keymap::keyCodeFor(std::int64_t virtualKeyCode) const {
    if (!keymap_) {
        return std::nullopt;
    }
    // The first name this keymap knows decides. If its key code is above 255 the search ends with
    // nothing, because core X key codes have only eight bits.
    for (const std::string_view name : keyNamesForVirtualKeyCode(virtualKeyCode)) {
        const xkb_keycode_t keyCode = xkb_keymap_key_by_name(keymap_, std::string(name).c_str());
        if (keyCode != XKB_KEYCODE_INVALID) {
            return keyCode > 255 ? std::nullopt
                                 : std::optional<xcb_keycode_t>(static_cast<xcb_keycode_t>(keyCode));
        }
    }
    return std::nullopt;
}

std::optional<EventFlags> X11Keymap::noteState(const void* stateNotify) {
    const auto& notify = *static_cast<const xcb_xkb_state_notify_event_t*>(stateNotify);
    // Another device's modifiers must not leak into `state_`, which follows the core keyboard
    // alone.
    if (notify.deviceID != device_) {
        return std::nullopt;
    }
    // The state is updated even when nothing is returned: a change of layout or CapsLock leaves
    // the flags alone but changes the text that keys type.
    xkb_state_update_mask(state_, notify.baseMods, notify.latchedMods, notify.lockedMods,
                          static_cast<xkb_layout_index_t>(notify.baseGroup),
                          static_cast<xkb_layout_index_t>(notify.latchedGroup), notify.lockedGroup);
    const EventFlags modifiers = flagsForModifierState(notify.mods);
    if (modifiers == modifierFlags_) {
        return std::nullopt;
    }
    modifierFlags_ = modifiers;
    return modifiers;
}

void X11Keymap::setTypedText(Event& event, xcb_keycode_t keyCode, bool composing) {
    std::array<char16_t, Event::unicodeCapacity>& units = event.unicodeString;
    // With `composing` false the key does not touch a sequence in progress. A key the sequence
    // leaves to its own text goes on to the lookup below; otherwise the sequence's text is used,
    // cut to the event's capacity, and an empty one gives length zero.
    if (composing && compose_) {
        const X11ComposeSequence::Typed typed = compose_->feed(xkb_state_key_get_one_sym(state_, keyCode));
        if (typed.kind != X11ComposeSequence::Typed::Kind::ownText) {
            event.unicodeLength = std::min(typed.text.size(), units.size());
            std::copy_n(typed.text.begin(), event.unicodeLength, units.begin());
            return;
        }
    }
    // A key that types no character yields zero here and so a length of zero. Units past the
    // length keep their old contents, so readers must go by the length.
    event.unicodeLength = utf16From(xkb_state_key_get_utf32(state_, keyCode), units);
}

void X11Keymap::resetCompose() {
    if (compose_) {
        compose_->reset();
    }
}

} // namespace wendlo
