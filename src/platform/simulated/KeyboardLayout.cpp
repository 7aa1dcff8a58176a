/*
 * Maps key names to key codes, and key codes with the held modifier flags to the text and flags of
 * a key press, from one constant table. A name, or a number written after "code:", first becomes a
 * code through keyCode; the other methods take that code. Nothing is remembered between calls, so
 * text does not combine a dead key's accent with the letter that follows. A code without a table
 * entry yields empty text and is no dead key.
 */
#include "platform/simulated/KeyboardLayout.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace wendlo {
namespace {

// One key and its text under no modifier, Shift and Option. Empty texts belong to keys that type
// nothing, such as the modifiers themselves.
struct KeyDefinition {
    std::int64_t keyCode;
    std::string_view name;
    std::u16string_view base;
    std::u16string_view shifted;
    std::u16string_view option;
    // The option text is then an accent waiting for the next letter, as with Option and "e"; only
    // isDeadKey reports this, text returns the accent like any other character.
    bool optionIsDeadKey = false;
};

// Arrows produce the function-key characters of the private use area, as the real system reports them.
constexpr KeyDefinition keyDefinitions[] = {
    {0, "a", u"a", u"A", u"å"},
    {1, "s", u"s", u"S", u"ß"},
    {2, "d", u"d", u"D", u"∂"},
    {3, "f", u"f", u"F", u"ƒ"},
    {4, "h", u"h", u"H", u"˙"},
    {5, "g", u"g", u"G", u"©"},
    {6, "z", u"z", u"Z", u"Ω"},
    {7, "x", u"x", u"X", u"≈"},
    {8, "c", u"c", u"C", u"ç"},
    {9, "v", u"v", u"V", u"√"},
    {11, "b", u"b", u"B", u"∫"},
    {12, "q", u"q", u"Q", u"œ"},
    {13, "w", u"w", u"W", u"∑"},
    {14, "e", u"e", u"E", u"\u00B4", true},
    {15, "r", u"r", u"R", u"®"},
    {16, "y", u"y", u"Y", u"¥"},
    {17, "t", u"t", u"T", u"†"},
    {18, "1", u"1", u"!", u"¡"},
    {19, "2", u"2", u"@", u"™"},
    {20, "3", u"3", u"#", u"£"},
    {21, "4", u"4", u"$", u"¢"},
    {22, "6", u"6", u"^", u"§"},
    {23, "5", u"5", u"%", u"∞"},
    {24, "equal", u"=", u"+", u"≠"},
    {25, "9", u"9", u"(", u"ª"},
    {26, "7", u"7", u"&", u"¶"},
    {27, "minus", u"-", u"_", u"–"},
    {28, "8", u"8", u"*", u"•"},
    {29, "0", u"0", u")", u"º"},
    {30, "rightbracket", u"]", u"}", u"‘"},
    {31, "o", u"o", u"O", u"ø"},
    {32, "u", u"u", u"U", u"\u00A8", true},
    {33, "leftbracket", u"[", u"{", u"“"},
    {34, "i", u"i", u"I", u"\u02C6", true},
    {35, "p", u"p", u"P", u"π"},
    {36, "return", u"\r", u"\r", u"\r"},
    {37, "l", u"l", u"L", u"¬"},
    {38, "j", u"j", u"J", u"∆"},
    {39, "quote", u"'", u"\"", u"æ"},
    {40, "k", u"k", u"K", u"˚"},
    {41, "semicolon", u";", u":", u"…"},
    {42, "backslash", u"\\", u"|", u"«"},
    {43, "comma", u",", u"<", u"≤"},
    {44, "slash", u"/", u"?", u"÷"},
    {45, "n", u"n", u"N", u"\u02DC", true},
    {46, "m", u"m", u"M", u"µ"},
    {47, "period", u".", u">", u"≥"},
    {48, "tab", u"\t", u"\t", u"\t"},
    {49, "space", u" ", u" ", u"\u00A0"},
    {50, "grave", u"`", u"~", u"`", true},
    {51, "delete", u"\x7F", u"\x7F", u"\x7F"},
    {53, "escape", u"\x1B", u"\x1B", u"\x1B"},
    {55, "command", u"", u"", u""},
    {56, "shift", u"", u"", u""},
    {58, "option", u"", u"", u""},
    {59, "control", u"", u"", u""},
    {76, "enter", u"\x03", u"\x03", u"\x03"},
    {123, "left", u"\uF702", u"\uF702", u"\uF702"},
    {124, "right", u"\uF703", u"\uF703", u"\uF703"},
    {125, "down", u"\uF701", u"\uF701", u"\uF701"},
    {126, "up", u"\uF700", u"\uF700", u"\uF700"},
};

// Returns a pointer into the constant table, so it stays valid, or null for a code the table
// lacks, such as 10.
const KeyDefinition* definition(std::int64_t keyCode) {
    auto found = std::find_if(std::begin(keyDefinitions), std::end(keyDefinitions),
                              [&](const KeyDefinition& key) { return key.keyCode == keyCode; });
    return found == std::end(keyDefinitions) ? nullptr : found;
}

std::optional<std::int64_t> numericKeyCode(std::string_view digits) {
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole string must be a number from 0 to 127: "12x" stops before its end, an empty string
    // and an overflow set the error, and "-5" and "128" parse but fall outside the range.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 127) {
        return std::nullopt;
    }
    return value;
}

bool isLetter(std::u16string_view text) {
    return text.size() == 1 && text[0] >= u'a' && text[0] <= u'z';
}

} // namespace

std::optional<std::int64_t> KeyboardLayout::keyCode(std::string_view name) {
    constexpr std::string_view codePrefix = "code:";
    if (name.starts_with(codePrefix)) {
        // The number is not looked up in the table, so "code:10" gives 10 although no key is
        // defined for it.
        return numericKeyCode(name.substr(codePrefix.size()));
    }
    for (const KeyDefinition& key : keyDefinitions) {
        if (key.name == name) {
            return key.keyCode;
        }
    }
    return std::nullopt;
}

EventFlags KeyboardLayout::modifierFlag(std::int64_t keyCode) {
    switch (keyCode) {
    case VirtualKeyCode::shift:
        return EventFlag::shift;
    case VirtualKeyCode::control:
        return EventFlag::control;
    case VirtualKeyCode::option:
        return EventFlag::alternate;
    case VirtualKeyCode::command:
        return EventFlag::command;
    default:
        return 0;
    }
}

EventFlags KeyboardLayout::intrinsicFlags(std::int64_t keyCode) {
    // Relies on the four arrow codes being consecutive, as 123 to 126 are in the table.
    if (keyCode >= VirtualKeyCode::leftArrow && keyCode <= VirtualKeyCode::upArrow) {
        return EventFlag::numericPad | EventFlag::secondaryFunction;
    }
    return keyCode == VirtualKeyCode::keypadEnter ? EventFlag::numericPad : 0;
}

std::u16string KeyboardLayout::text(std::int64_t keyCode, EventFlags flags) {
    const KeyDefinition* key = definition(keyCode);
    if (!key) {
        return {};
    }
    // Checked first, so Control with a letter wins over Shift, Option and Command. The result is
    // the letter's place in the alphabet: "c" gives 3. Other keys fall through to their base or
    // shifted text.
    if ((flags & EventFlag::control) && isLetter(key->base)) {
        return std::u16string(1, static_cast<char16_t>(key->base[0] - u'a' + 1));
    }
    // Command or Control suppresses the option text, so Option and Command with "a" give "a",
    // while Option alone gives "å". Shift makes no difference in this branch.
    if ((flags & EventFlag::alternate) && !(flags & (EventFlag::command | EventFlag::control))) {
        return std::u16string(key->option);
    }
    return std::u16string((flags & EventFlag::shift) ? key->shifted : key->base);
}

bool KeyboardLayout::isDeadKey(std::int64_t keyCode, EventFlags flags) {
    const KeyDefinition* key = definition(keyCode);
    // Must match the condition under which text returns the option text, or a key could be called
    // dead while text returned its plain character.
    return key && key->optionIsDeadKey && (flags & EventFlag::alternate) &&
           !(flags & (EventFlag::command | EventFlag::control));
}

} // namespace wendlo
