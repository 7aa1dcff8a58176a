/*
 * Turns a compiled xkbcommon keymap and the modifier masks a compositor reports into engine key
 * codes, typed characters and modifier flags. Two factories compile the keymap, from text or from
 * a layout name, and return null on failure; the object they make owns a context, a keymap and a
 * state. Key codes and modifier masks come from the keymap alone, while typed text and flags
 * depend on the state last set through updateModifiers. Keys without a known position name are
 * matched by what they type, against a US keymap held in another instance of this class.
 */
#include "platform/wayland/WaylandKeyboardState.h"

#include "platform/EventTapTable.h"
#include "platform/KeyboardPositions.h"

#include <string>
#include <utility>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace wendlo {

namespace {

// wl_keyboard sends evdev codes; XKB counts from 8, as X did.
constexpr std::uint32_t xkbKeyCode(std::uint32_t key) {
    return key + 8;
}

// The engine's key code of the key that types `keysym` on a US keyboard, by that keyboard's own key
// names: for keymaps whose keys are not named by their position (a virtual keyboard's, which names
// its keys after their order).
std::optional<std::int64_t> virtualKeyCodeTyping(xkb_keysym_t keysym) {
    // Built on the first call and kept for the life of the process. If the US layout cannot be
    // compiled the table stays empty, and each later lookup finds nothing.
    static const std::vector<std::pair<xkb_keysym_t, std::int64_t>> byKeysym = [] {
        std::vector<std::pair<xkb_keysym_t, std::int64_t>> table;
        const auto reference = WaylandKeyboardState::fromLayout("us");
        if (!reference) {
            return table;
        }
        reference->forEachKey([&table](const char* name, xkb_keysym_t typed) {
            // Without the check for no symbol, a key that types nothing could match such an entry.
            if (const auto keyCode = virtualKeyCodeForKeyName(name); keyCode && typed != XKB_KEY_NoSymbol) {
                table.emplace_back(typed, *keyCode);
            }
        });
        return table;
    }();
    // The table holds first-level symbols, which are lowercase for letters, so a key that gives A
    // has to be looked up as a.
    const xkb_keysym_t lower = xkb_keysym_to_lower(keysym);
    for (const auto& [typed, keyCode] : byKeysym) {
        if (typed == lower) {
            return keyCode;
        }
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<WaylandKeyboardState> WaylandKeyboardState::fromKeymapText(std::string_view text) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) {
        return nullptr;
    }
    // The text the compositor maps in ends with its terminating zero; xkbcommon wants neither.
    while (!text.empty() && text.back() == '\0') {
        text.remove_suffix(1);
    }
    // A string_view need not end with a zero, but xkbcommon reads a C string; the copy supplies
    // the terminator.
    const std::string ownText(text);
    xkb_keymap* keymap = xkb_keymap_new_from_string(context, ownText.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        // No object owns the context yet, so it is released by hand here.
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<WaylandKeyboardState>(new WaylandKeyboardState(context, keymap));
}

std::unique_ptr<WaylandKeyboardState> WaylandKeyboardState::fromLayout(const char* layout) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) {
        return nullptr;
    }
    // Only the layout is given; xkbcommon fills in its defaults for the null rules and model.
    const xkb_rule_names names{nullptr, nullptr, layout, nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<WaylandKeyboardState>(new WaylandKeyboardState(context, keymap));
}

WaylandKeyboardState::WaylandKeyboardState(xkb_context* context, xkb_keymap* keymap)
    : context_(context), keymap_(keymap), state_(xkb_state_new(keymap)) {}

WaylandKeyboardState::~WaylandKeyboardState() {
    // The state may be null when xkb_state_new failed; lookups in the keymap still work then.
    if (state_) {
        xkb_state_unref(state_);
    }
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

std::int64_t WaylandKeyboardState::virtualKeyCode(std::uint32_t key) const {
    const char* name = xkb_keymap_key_get_name(keymap_, xkbKeyCode(key));
    // Position comes first, so a key named AD06 is looked up by that name even on a German layout,
    // where it types z.
    if (const auto byPosition = name ? virtualKeyCodeForKeyName(name) : std::nullopt) {
        return *byPosition;
    }
    const xkb_keysym_t* keysyms = nullptr;
    // First layout, first level: the answer does not change with Shift or the active group.
    if (xkb_keymap_key_get_syms_by_level(keymap_, xkbKeyCode(key), 0, 0, &keysyms) > 0) {
        if (const auto byKeysym = virtualKeyCodeTyping(keysyms[0])) {
            return *byKeysym;
        }
    }
    return unmappedVirtualKeyCode(xkbKeyCode(key));
}

void WaylandKeyboardState::forEachKey(
    const std::function<void(const char* name, std::uint32_t keysym)>& visit) const {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= last; ++code) {
        const char* name = xkb_keymap_key_get_name(keymap_, code);
        const xkb_keysym_t* keysyms = nullptr;
        // Key codes can have gaps; a code without a name or a first-level symbol is passed over.
        if (name && xkb_keymap_key_get_syms_by_level(keymap_, code, 0, 0, &keysyms) > 0) {
            visit(name, keysyms[0]);
        }
    }
}

void WaylandKeyboardState::setTypedText(Event& event, std::uint32_t key) const {
    setEventTypedCodePoint(event, state_ ? xkb_state_key_get_utf32(state_, xkbKeyCode(key)) : 0);
}

void WaylandKeyboardState::updateModifiers(std::uint32_t depressed, std::uint32_t latched,
                                           std::uint32_t locked, std::uint32_t group) {
    if (state_) {
        // The masks replace the previous ones, so each call must carry the full state. The group
        // arrives already combined and goes in as the locked layout, with the other two at 0.
        xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
    }
}

EventFlags WaylandKeyboardState::modifierFlags() const {
    if (!state_) {
        return 0;
    }
    const auto active = [this](const char* name) {
        // xkbcommon answers -1 for a modifier the keymap lacks; comparing with 1 counts that as
        // not held.
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) == 1;
    };
    EventFlags flags = 0;
    if (active(XKB_MOD_NAME_SHIFT)) {
        flags |= EventFlag::shift;
    }
    if (active(XKB_MOD_NAME_CTRL)) {
        flags |= EventFlag::control;
    }
    // The virtual modifiers Alt and Super are what a keymap maps the keys to; Mod1 and Mod4 are where
    // they sit on nearly every keymap, and where older keymaps name them only.
    if (active("Alt") || active(XKB_MOD_NAME_ALT) || active("Meta")) {
        flags |= EventFlag::alternate;
    }
    if (active("Super") || active(XKB_MOD_NAME_LOGO)) {
        flags |= EventFlag::command;
    }
    return flags;
}

std::uint32_t WaylandKeyboardState::modifierMask(const char* name) const {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap_, name);
    // The modifier's index is its bit: index 3 gives 8.
    return index == XKB_MOD_INVALID ? 0 : std::uint32_t{1} << index;
}

} // namespace wendlo
