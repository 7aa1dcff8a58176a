/*
 * Translates a key event of the real keyboard into a key code of the simulated one, in two
 * attempts. Where the platform reports XKB codes, the scan code is looked up in the evdev table,
 * which follows the key's place and ignores the layout. When that gives nothing, the Qt key is
 * used: letters and digits are computed, the rest looked up in the Qt table. Both routes end in a
 * key name that KeyboardLayout turns into the code.
 */
#include "app/playground/PlaygroundKeyMap.h"

#include "platform/simulated/KeyboardLayout.h"

#include <Qt>
#include <string_view>

namespace wendlo {
namespace {

struct KeyName {
    // An evdev code in evdevKeys and a Qt::Key value in qtKeys; the two number ranges must not be
    // mixed in one table.
    int key;
    std::string_view name;
};

// The kernel's key codes of a PC keyboard, by the simulated keyboard's key at the same place.
constexpr KeyName evdevKeys[] = {
    {1, "escape"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "minus"},
    {13, "equal"},
    {14, "delete"},
    {15, "tab"},
    {16, "q"},
    {17, "w"},
    {18, "e"},
    {19, "r"},
    {20, "t"},
    {21, "y"},
    {22, "u"},
    {23, "i"},
    {24, "o"},
    {25, "p"},
    {26, "leftbracket"},
    {27, "rightbracket"},
    {28, "return"},
    {29, "control"},
    {30, "a"},
    {31, "s"},
    {32, "d"},
    {33, "f"},
    {34, "g"},
    {35, "h"},
    {36, "j"},
    {37, "k"},
    {38, "l"},
    {39, "semicolon"},
    {40, "quote"},
    {41, "grave"},
    {42, "shift"},
    {43, "backslash"},
    {44, "z"},
    {45, "x"},
    {46, "c"},
    {47, "v"},
    {48, "b"},
    {49, "n"},
    {50, "m"},
    {51, "comma"},
    {52, "period"},
    {53, "slash"},
    {54, "shift"},
    {56, "option"},
    {57, "space"},
    {96, "enter"},
    {97, "control"},
    {100, "option"},
    {103, "up"},
    {105, "left"},
    {106, "right"},
    {108, "down"},
    {125, "command"},
    {126, "command"},
};

// Qt's keys that are not a letter or a digit; shifted symbols name the key they are typed on.
constexpr KeyName qtKeys[] = {
    {Qt::Key_Alt, "option"},
    {Qt::Key_AltGr, "option"},
    {Qt::Key_Control, "control"},
    {Qt::Key_Meta, "command"},
    {Qt::Key_Super_L, "command"},
    {Qt::Key_Super_R, "command"},
    {Qt::Key_Shift, "shift"},
    {Qt::Key_Tab, "tab"},
    {Qt::Key_Backtab, "tab"},
    {Qt::Key_Space, "space"},
    {Qt::Key_Return, "return"},
    {Qt::Key_Enter, "enter"},
    {Qt::Key_Escape, "escape"},
    {Qt::Key_Backspace, "delete"},
    {Qt::Key_Left, "left"},
    {Qt::Key_Right, "right"},
    {Qt::Key_Up, "up"},
    {Qt::Key_Down, "down"},
    {Qt::Key_QuoteLeft, "grave"},
    {Qt::Key_AsciiTilde, "grave"},
    {Qt::Key_Dead_Grave, "grave"},
    {Qt::Key_Minus, "minus"},
    {Qt::Key_Underscore, "minus"},
    {Qt::Key_Equal, "equal"},
    {Qt::Key_Plus, "equal"},
    {Qt::Key_BracketLeft, "leftbracket"},
    {Qt::Key_BraceLeft, "leftbracket"},
    {Qt::Key_BracketRight, "rightbracket"},
    {Qt::Key_BraceRight, "rightbracket"},
    {Qt::Key_Backslash, "backslash"},
    {Qt::Key_Bar, "backslash"},
    {Qt::Key_Semicolon, "semicolon"},
    {Qt::Key_Colon, "semicolon"},
    {Qt::Key_Apostrophe, "quote"},
    {Qt::Key_QuoteDbl, "quote"},
    {Qt::Key_Comma, "comma"},
    {Qt::Key_Less, "comma"},
    {Qt::Key_Period, "period"},
    {Qt::Key_Greater, "period"},
    {Qt::Key_Slash, "slash"},
    {Qt::Key_Question, "slash"},
    {Qt::Key_Exclam, "1"},
    {Qt::Key_At, "2"},
    {Qt::Key_NumberSign, "3"},
    {Qt::Key_Dollar, "4"},
    {Qt::Key_Percent, "5"},
    {Qt::Key_AsciiCircum, "6"},
    {Qt::Key_Ampersand, "7"},
    {Qt::Key_Asterisk, "8"},
    {Qt::Key_ParenLeft, "9"},
    {Qt::Key_ParenRight, "0"},
};

// Scans the table from the front and takes the first entry with this key, so a second entry for
// the same key would have no effect. Several keys may share one name, as both Shift keys do.
template <std::size_t count>
std::optional<std::int64_t> lookUp(const KeyName (&table)[count], int key) {
    for (const KeyName& entry : table) {
        if (entry.key == key) {
            return KeyboardLayout::keyCode(entry.name);
        }
    }
    return std::nullopt;
}

// Letters and digits are consecutive in Qt::Key, so the distance from the first gives the
// character: Key_C is 2 past Key_A and yields "c". This way the table needs entries for the other
// keys alone.
std::optional<std::int64_t> keyCodeOfQtKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char letter = static_cast<char>('a' + (key - Qt::Key_A));
        return KeyboardLayout::keyCode(std::string_view(&letter, 1));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const char digit = static_cast<char>('0' + (key - Qt::Key_0));
        return KeyboardLayout::keyCode(std::string_view(&digit, 1));
    }
    return lookUp(qtKeys, key);
}

} // namespace

std::optional<std::int64_t> simulatedKeyCodeFor(QtKeyStroke stroke, NativeScanCodes scanCodes) {
    constexpr std::uint32_t xkbOffset = 8;
    // The codes are unsigned, so the comparison also keeps the subtraction from wrapping round. A
    // German Ö arrives as 47, becomes 47 - 8 = 39 and finds "semicolon". A code without an entry
    // falls through to the Qt key.
    if (scanCodes == NativeScanCodes::xkb && stroke.nativeScanCode > xkbOffset) {
        if (auto keyCode = lookUp(evdevKeys, static_cast<int>(stroke.nativeScanCode - xkbOffset))) {
            return keyCode;
        }
    }
    return keyCodeOfQtKey(stroke.key);
}

// A null name counts as empty and gives unknown. Wayland is matched by prefix, so a plugin name
// such as "wayland-egl" is accepted too.
NativeScanCodes nativeScanCodesOf(const char* platformName) {
    const std::string_view name = platformName ? platformName : "";
    return name == "xcb" || name.starts_with("wayland") ? NativeScanCodes::xkb : NativeScanCodes::unknown;
}

} // namespace wendlo
