/*
 * Translates between X modifier bits and the engine's flags, and names shortcuts for the log,
 * without a server call or kept state. `modifierMasksFrom` finds which bits carry Alt, Super and
 * the locks. Its masks then serve both directions: `eventFlagsFromModifierState` reads a state
 * that arrived, while `modifierStateFor` and `lockVariants` give the modifier and lock bits for a
 * grab.
 */
#include "platform/x11/X11KeyboardMap.h"

#include <algorithm>
#include <utility>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wendlo {

namespace {

constexpr std::uint16_t shiftMask = 0x1;
constexpr std::uint16_t lockMask = 0x2;
constexpr std::uint16_t controlMask = 0x4;

} // namespace

X11ModifierMasks modifierMasksFrom(const X11ModifierKeysyms& keysymsByModifier) {
    X11ModifierMasks masks;
    std::uint16_t meta = 0;
    for (std::size_t modifier = 0; modifier < keysymsByModifier.size(); ++modifier) {
        // The index is the bit number: Mod1 at index 3 gives 0x8, Mod4 at index 6 gives 0x40.
        const auto bit = static_cast<std::uint16_t>(1u << modifier);
        for (const std::uint32_t keysym : keysymsByModifier[modifier]) {
            switch (keysym) {
            case XKB_KEY_Alt_L:
            case XKB_KEY_Alt_R:
                masks.alt |= bit;
                break;
            case XKB_KEY_Meta_L:
            case XKB_KEY_Meta_R:
                meta |= bit;
                break;
            case XKB_KEY_Super_L:
            case XKB_KEY_Super_R:
                masks.super |= bit;
                break;
            case XKB_KEY_Num_Lock:
                masks.numLock |= bit;
                break;
            case XKB_KEY_Scroll_Lock:
                masks.scrollLock |= bit;
                break;
            default:
                break;
            }
        }
    }
    // Meta counts only when no Alt key was found: with Alt on Mod1 and Meta on Mod4, `alt` stays
    // 0x8 and does not become 0x48.
    if (!masks.alt) {
        masks.alt = meta;
    }
    // Shift, Lock and Control mean themselves whatever keys sit on them.
    constexpr std::uint16_t fixed = shiftMask | lockMask | controlMask;
    masks.alt &= ~fixed;
    masks.super &= ~fixed;
    masks.numLock &= ~fixed;
    masks.scrollLock &= ~fixed;
    return masks;
}

EventFlags eventFlagsFromModifierState(std::uint16_t state, const X11ModifierMasks& masks) {
    EventFlags flags = 0;
    if (state & shiftMask) {
        flags |= EventFlag::shift;
    }
    if (state & controlMask) {
        flags |= EventFlag::control;
    }
    // One bit of the mask is enough, so with Alt on both 0x8 and 0x20 either of them sets the
    // flag.
    if (masks.alt && (state & masks.alt)) {
        flags |= EventFlag::alternate;
    }
    if (masks.super && (state & masks.super)) {
        flags |= EventFlag::command;
    }
    return flags;
}

std::optional<std::uint16_t> modifierStateFor(EventFlags flags, const X11ModifierMasks& masks) {
    std::uint16_t state = 0;
    const std::pair<EventFlags, std::uint16_t> bits[] = {
        {EventFlag::shift, shiftMask},
        {EventFlag::control, controlMask},
        {EventFlag::alternate, masks.alt},
        {EventFlag::command, masks.super},
    };
    // Flags outside these four are ignored and do not make the result empty.
    for (const auto& [flag, mask] : bits) {
        if (!(flags & flag)) {
            continue;
        }
        // Leaving the modifier out instead would turn Super+Tab into a grab of plain Tab.
        if (!mask) {
            return std::nullopt;
        }
        // A grab names one modifier; where several carry Alt the lowest is the one keys report.
        state |= static_cast<std::uint16_t>(mask & -mask);
    }
    return state;
}

std::vector<std::uint16_t> lockVariants(const X11ModifierMasks& masks) {
    std::vector<std::uint16_t> variants;
    const auto add = [&](std::uint16_t variant) {
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) {
            variants.push_back(variant);
        }
    };
    // `x & -x` keeps the lowest set bit, so 0x50 gives 0x10; a mask of zero stays zero.
    const std::uint16_t numLock = static_cast<std::uint16_t>(masks.numLock & -masks.numLock);
    const std::uint16_t scrollLock = static_cast<std::uint16_t>(masks.scrollLock & -masks.scrollLock);
    // With NumLock on 0x10 and no ScrollLock bit, the first pass gives 0, 0x2, 0x10 and 0x12, and
    // the second repeats them, which `add` drops. ScrollLock on 0x20 adds 0x20, 0x22, 0x30 and
    // 0x32. The repeats must go, or the same grab would be listed twice.
    for (const std::uint16_t scroll : {std::uint16_t{0}, scrollLock}) {
        for (const std::uint16_t locks :
             {std::uint16_t{0}, lockMask, numLock, static_cast<std::uint16_t>(lockMask | numLock)}) {
            add(static_cast<std::uint16_t>(locks | scroll));
        }
    }
    return variants;
}

std::string shortcutDisplayName(const KeyboardShortcut& shortcut) {
    std::string name;
    const std::pair<EventFlags, std::string_view> modifiers[] = {
        {EventFlag::control, "Control"},
        {EventFlag::alternate, "Alt"},
        {EventFlag::command, "Super"},
        {EventFlag::shift, "Shift"},
    };
    // The order of the table, not of the flags, sets the order of the names, so a given set of
    // modifiers reads the same each time.
    for (const auto& [flag, modifierName] : modifiers) {
        if (shortcut.modifiers & flag) {
            name.append(modifierName).append("+");
        }
    }
    switch (shortcut.keyCode) {
    case VirtualKeyCode::tab:
        return name + "Tab";
    case VirtualKeyCode::space:
        return name + "Space";
    case VirtualKeyCode::grave:
        return name + "grave";
    default:
        break;
    }
    // A key without a name still shows up in the log by its number: code 300 would read "key 300".
    const std::vector<std::string_view> names = keyNamesForVirtualKeyCode(shortcut.keyCode);
    return name + (names.empty() ? "key " + std::to_string(shortcut.keyCode) : std::string(names.front()));
}

} // namespace wendlo
