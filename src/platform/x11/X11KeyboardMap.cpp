/*
 * Translates between X key names, core modifier bits and the engine's key codes and flags. One
 * constant table serves both directions of the key lookup, and shortcutDisplayName reads it too.
 * For modifiers, modifierMasksFrom first turns the keyboard's mapping into an X11ModifierMasks;
 * the other modifier functions take that value, so it has to be computed again whenever the
 * mapping changes. The functions here keep no state and talk to no server.
 */
#include "platform/x11/X11KeyboardMap.h"

#include <algorithm>
#include <utility>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wendlo {

namespace {

// One row of the table below. The names view string literals, so a view handed out by
// keyNamesForVirtualKeyCode stays valid for the life of the program.
struct KeyPosition {
    std::string_view keyName;
    std::int64_t keyCode;
};

// The positions of the engine's (ANSI) keyboard by XKB name. Where two names denote one position the
// canonical one comes first.
constexpr KeyPosition keyPositions[] = {
    {"AC01", 0},   {"AC02", 1},   {"AC03", 2},   {"AC04", 3},   {"AC06", 4},   {"AC05", 5},   {"AB01", 6},
    {"AB02", 7},   {"AB03", 8},   {"AB04", 9},   {"LSGT", 10},  {"AB05", 11},  {"AD01", 12},  {"AD02", 13},
    {"AD03", 14},  {"AD04", 15},  {"AD06", 16},  {"AD05", 17},  {"AE01", 18},  {"AE02", 19},  {"AE03", 20},
    {"AE04", 21},  {"AE06", 22},  {"AE05", 23},  {"AE12", 24},  {"AE09", 25},  {"AE07", 26},  {"AE11", 27},
    {"AE08", 28},  {"AE10", 29},  {"AD12", 30},  {"AD09", 31},  {"AD07", 32},  {"AD11", 33},  {"AD08", 34},
    {"AD10", 35},  {"RTRN", 36},  {"AC09", 37},  {"AC07", 38},  {"AC11", 39},  {"AC08", 40},  {"AC10", 41},
    {"BKSL", 42},  {"AC12", 42},  {"AB08", 43},  {"AB10", 44},  {"AB06", 45},  {"AB07", 46},  {"AB09", 47},
    {"TAB", 48},   {"SPCE", 49},  {"TLDE", 50},  {"BKSP", 51},  {"ESC", 53},   {"RWIN", 54},  {"LWIN", 55},
    {"LFSH", 56},  {"CAPS", 57},  {"LALT", 58},  {"LCTL", 59},  {"RTSH", 60},  {"RALT", 61},  {"RCTL", 62},
    {"KPDL", 65},  {"KPMU", 67},  {"KPAD", 69},  {"NMLK", 71},  {"KPDV", 75},  {"KPEN", 76},  {"KPSU", 78},
    {"KPEQ", 81},  {"KP0", 82},   {"KP1", 83},   {"KP2", 84},   {"KP3", 85},   {"KP4", 86},   {"KP5", 87},
    {"KP6", 88},   {"KP7", 89},   {"KP8", 91},   {"KP9", 92},   {"FK05", 96},  {"FK06", 97},  {"FK07", 98},
    {"FK03", 99},  {"FK08", 100}, {"FK09", 101}, {"FK11", 103}, {"FK13", 105}, {"FK10", 109}, {"FK12", 111},
    {"INS", 114},  {"HOME", 115}, {"PGUP", 116}, {"DELE", 117}, {"FK04", 118}, {"END", 119},  {"FK02", 120},
    {"PGDN", 121}, {"FK01", 122}, {"LEFT", 123}, {"RGHT", 124}, {"DOWN", 125}, {"UP", 126},
};

// Bit n stands for the core modifier at index n of X11ModifierKeysyms, which is why index 0 is 0x1
// and index 2 is 0x4.
constexpr std::uint16_t shiftMask = 0x1;
constexpr std::uint16_t lockMask = 0x2;
constexpr std::uint16_t controlMask = 0x4;

// A range test, which relies on the four arrow codes being adjacent: the table has them at 123 to
// 126.
bool isArrow(std::int64_t keyCode) {
    return keyCode >= VirtualKeyCode::leftArrow && keyCode <= VirtualKeyCode::upArrow;
}

} // namespace

// The comparison is exact, so a name padded with NULs to XKB's four bytes has to be trimmed first:
// "TAB" matches, "TAB\0" does not.
std::optional<std::int64_t> virtualKeyCodeForKeyName(std::string_view keyName) {
    for (const KeyPosition& position : keyPositions) {
        if (position.keyName == keyName) {
            return position.keyCode;
        }
    }
    return std::nullopt;
}

// Scans the whole table instead of stopping at the first hit, since a code may have two rows: 42
// gives BKSL, then AC12. A code without a row gives an empty vector.
std::vector<std::string_view> keyNamesForVirtualKeyCode(std::int64_t keyCode) {
    std::vector<std::string_view> names;
    for (const KeyPosition& position : keyPositions) {
        if (position.keyCode == keyCode) {
            names.push_back(position.keyName);
        }
    }
    return names;
}

EventFlags keyPositionFlags(std::int64_t keyCode) {
    if (isArrow(keyCode)) {
        return EventFlag::numericPad | EventFlag::secondaryFunction;
    }
    // Code 90 is cut out of the range 81 to 92 because no keypad key in the table has it.
    const bool keypad = keyCode == 65 || keyCode == 67 || keyCode == 69 || keyCode == 71 || keyCode == 75 ||
                        keyCode == VirtualKeyCode::keypadEnter || keyCode == 78 ||
                        (keyCode >= 81 && keyCode <= 92 && keyCode != 90);
    if (keypad) {
        return EventFlag::numericPad;
    }
    // The range covers more than FK01 to FK13: INS, HOME, PGUP, DELE, END and PGDN lie between 114
    // and 121 and get the function flag as well. Codes from unmappedVirtualKeyCode start at
    // 0x10000 and end up with no flag.
    const bool function = (keyCode >= 96 && keyCode <= 122 && keyCode != 102 && keyCode != 104 &&
                           keyCode != 106 && keyCode != 108 && keyCode != 110 && keyCode != 112);
    return function ? EventFlag::secondaryFunction : 0;
}

// Turns each index into its bit and collects the bits by keysym. With Alt_L at index 3, Num_Lock
// at 4 and Super_L at 6 the masks are alt 0x8, numLock 0x10 and super 0x40. A key found on several
// modifiers sets several bits.
X11ModifierMasks modifierMasksFrom(const X11ModifierKeysyms& keysymsByModifier) {
    X11ModifierMasks masks;
    // Kept apart from masks.alt until all modifiers are read, because a Meta key may come at a
    // lower index than the Alt key that takes precedence over it.
    std::uint16_t meta = 0;
    for (std::size_t modifier = 0; modifier < keysymsByModifier.size(); ++modifier) {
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
    if (!masks.alt) {
        masks.alt = meta;
    }
    // Shift, Lock and Control mean themselves whatever keys sit on them.
    constexpr std::uint16_t fixed = shiftMask | lockMask | controlMask;
    // Without this, a Super key mapped to Control would put 0x4 in masks.super, and each press of
    // Control would also be reported as Command.
    masks.alt &= ~fixed;
    masks.super &= ~fixed;
    masks.numLock &= ~fixed;
    masks.scrollLock &= ~fixed;
    return masks;
}

// One bit of a mask is enough to set its flag. With alt at 0x8, state 0x9 gives shift and
// alternate. A mask of 0 means that this keyboard lacks the modifier, and its flag stays clear.
EventFlags eventFlagsFromModifierState(std::uint16_t state, const X11ModifierMasks& masks) {
    EventFlags flags = 0;
    if (state & shiftMask) {
        flags |= EventFlag::shift;
    }
    if (state & controlMask) {
        flags |= EventFlag::control;
    }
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
    // Flags outside these four, such as numericPad, are ignored and do not make the result empty.
    const std::pair<EventFlags, std::uint16_t> bits[] = {
        {EventFlag::shift, shiftMask},
        {EventFlag::control, controlMask},
        {EventFlag::alternate, masks.alt},
        {EventFlag::command, masks.super},
    };
    for (const auto& [flag, mask] : bits) {
        if (!(flags & flag)) {
            continue;
        }
        // Skipping the modifier instead would yield the state of a different shortcut, one with
        // fewer modifiers than asked for.
        if (!mask) {
            return std::nullopt;
        }
        // A grab names one modifier; where several carry Alt the lowest is the one keys report.
        state |= static_cast<std::uint16_t>(mask & -mask);
    }
    return state;
}

// With NumLock on 0x10 and ScrollLock on 0x20 the result is 0, 0x2, 0x10, 0x12, 0x20, 0x22, 0x30,
// 0x32. With neither mapped it shrinks to 0 and 0x2.
std::vector<std::uint16_t> lockVariants(const X11ModifierMasks& masks) {
    std::vector<std::uint16_t> variants;
    // A lock without a modifier has mask 0 and repeats combinations already present, as do two
    // locks on the same bit. Dropping the repeats keeps a caller from grabbing the same
    // combination twice.
    const auto add = [&](std::uint16_t variant) {
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) {
            variants.push_back(variant);
        }
    };
    // Isolates the lowest set bit, as modifierStateFor does: 0x30 becomes 0x10.
    const std::uint16_t numLock = static_cast<std::uint16_t>(masks.numLock & -masks.numLock);
    const std::uint16_t scrollLock = static_cast<std::uint16_t>(masks.scrollLock & -masks.scrollLock);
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
    for (const auto& [flag, modifierName] : modifiers) {
        if (shortcut.modifiers & flag) {
            name.append(modifierName).append("+");
        }
    }
    // These three get readable names; the table would call them TAB, SPCE and TLDE.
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
    // Other keys use the first name in the table, so code 0 reads AC01. A code without a row is
    // written as a number: X key code 200, unmapped, reads "key 65736".
    const std::vector<std::string_view> names = keyNamesForVirtualKeyCode(shortcut.keyCode);
    return name + (names.empty() ? "key " + std::to_string(shortcut.keyCode) : std::string(names.front()));
}

} // namespace wendlo
