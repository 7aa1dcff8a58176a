/*
 * Translates between XKB key names and virtual key codes by scanning one constant table, in either
 * direction. A name leads to at most one code, while a code may lead to several names, listed in
 * table order. The event flags that go with a key are worked out from ranges of its code alone,
 * without the table.
 */
#include "platform/KeyboardPositions.h"

namespace wendlo {

namespace {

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

// Relies on the arrow codes being adjacent, with left the lowest and up the highest, as in the
// table's 123 to 126.
bool isArrow(std::int64_t keyCode) {
    return keyCode >= VirtualKeyCode::leftArrow && keyCode <= VirtualKeyCode::upArrow;
}

} // namespace

// The match is exact, so "ESC" gives 53 but "esc" or a padded "ESC " gives nullopt.
std::optional<std::int64_t> virtualKeyCodeForKeyName(std::string_view keyName) {
    for (const KeyPosition& position : keyPositions) {
        if (position.keyName == keyName) {
            return position.keyCode;
        }
    }
    return std::nullopt;
}

// Code 42 gives BKSL, then AC12; a code without a row gives an empty vector. The views point at
// string literals, so they outlive the call.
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
    // Arrows come first because they carry both flags and lie above the function range, which ends
    // at 122.
    if (isArrow(keyCode)) {
        return EventFlag::numericPad | EventFlag::secondaryFunction;
    }
    const bool keypad = keyCode == 65 || keyCode == 67 || keyCode == 69 || keyCode == 71 || keyCode == 75 ||
                        keyCode == VirtualKeyCode::keypadEnter || keyCode == 78 ||
                        (keyCode >= 81 && keyCode <= 92 && keyCode != 90);
    if (keypad) {
        return EventFlag::numericPad;
    }
    // The range takes in the navigation keys as well as the F keys: 115 (HOME) gets the flag just
    // as 122 (FK01) does, while 36 (RTRN) falls through to 0. The codes ruled out one by one have
    // no row in the table.
    const bool function = (keyCode >= 96 && keyCode <= 122 && keyCode != 102 && keyCode != 104 &&
                           keyCode != 106 && keyCode != 108 && keyCode != 110 && keyCode != 112);
    return function ? EventFlag::secondaryFunction : 0;
}

} // namespace wendlo
