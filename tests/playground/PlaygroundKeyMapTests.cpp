/*
 * Checks how a Qt key event becomes a key code of the simulated keyboard. Each row goes through
 * simulatedKeyCodeFor, which gets the stroke and the meaning of its scan code; a listed xkb scan
 * code wins over the Qt key, and otherwise the Qt key decides. A separate test covers
 * nativeScanCodesOf, which tells from the Qt platform name whether scan codes can be read as xkb
 * at all.
 */
#include "app/playground/PlaygroundKeyMap.h"
#include "platform/simulated/KeyboardLayout.h"

#include <Qt>
#include <gtest/gtest.h>
#include <string>

namespace wendlo {
namespace {

// One key press and its expected translation. The stroke pairs the Qt key with the native scan
// code; rows that test the Qt key alone pass 0 there. The name becomes part of the test's name, so
// it must be unique and hold no spaces or punctuation.
struct KeyRow {
    const char* name;
    QtKeyStroke stroke;
    NativeScanCodes scanCodes;
    std::string expectedKey; // a name of KeyboardLayout::keyCode; empty: no key
};

class PlaygroundKeyMapTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(PlaygroundKeyMapTest, TranslatesTheKeyToTheSimulatedKeyboard) {
    const KeyRow& row = GetParam();
    const auto keyCode = simulatedKeyCodeFor(row.stroke, row.scanCodes);
    if (row.expectedKey.empty()) {
        EXPECT_FALSE(keyCode.has_value());
    } else {
        // The expected code is looked up by name in the same layout the simulation uses, so the
        // table needs no numeric key codes.
        EXPECT_EQ(keyCode, KeyboardLayout::keyCode(row.expectedKey));
    }
}

constexpr auto xkb = NativeScanCodes::xkb;
constexpr auto unknown = NativeScanCodes::unknown;

// The number 49 appears twice to show that a scan code means nothing without its platform: read as
// xkb it gives grave although Qt reports a dead circumflex, while as unknown it is ignored and
// Key_Tab gives tab. Likewise xkb code 29 gives y although Qt says Key_Z. Code 250 is not listed,
// so Key_Escape still gives escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlaygroundKeyMapTest,
    ::testing::Values(
        // Modifiers by Qt key: Alt stands for Option, Meta and Super for Command.
        KeyRow{"Alt", {Qt::Key_Alt, 0}, unknown, "option"},
        KeyRow{"AltGr", {Qt::Key_AltGr, 0}, unknown, "option"},
        KeyRow{"Ctrl", {Qt::Key_Control, 0}, unknown, "control"},
        KeyRow{"Meta", {Qt::Key_Meta, 0}, unknown, "command"},
        KeyRow{"SuperLeft", {Qt::Key_Super_L, 0}, unknown, "command"},
        KeyRow{"Shift", {Qt::Key_Shift, 0}, unknown, "shift"},
        // Keys of the gestures, and the shifted forms Qt reports while Shift is held.
        KeyRow{"Tab", {Qt::Key_Tab, 0}, unknown, "tab"},
        KeyRow{"BacktabIsShiftTab", {Qt::Key_Backtab, 0}, unknown, "tab"},
        KeyRow{"Grave", {Qt::Key_QuoteLeft, 0}, unknown, "grave"},
        KeyRow{"TildeIsShiftGrave", {Qt::Key_AsciiTilde, 0}, unknown, "grave"},
        KeyRow{"Space", {Qt::Key_Space, 0}, unknown, "space"},
        KeyRow{"Return", {Qt::Key_Return, 0}, unknown, "return"},
        KeyRow{"KeypadEnter", {Qt::Key_Enter, 0}, unknown, "enter"},
        KeyRow{"Escape", {Qt::Key_Escape, 0}, unknown, "escape"},
        KeyRow{"BackspaceIsDelete", {Qt::Key_Backspace, 0}, unknown, "delete"},
        KeyRow{"Left", {Qt::Key_Left, 0}, unknown, "left"},
        KeyRow{"Down", {Qt::Key_Down, 0}, unknown, "down"}, KeyRow{"LetterA", {Qt::Key_A, 0}, unknown, "a"},
        KeyRow{"LetterZ", {Qt::Key_Z, 0}, unknown, "z"}, KeyRow{"Digit0", {Qt::Key_0, 0}, unknown, "0"},
        KeyRow{"Digit9", {Qt::Key_9, 0}, unknown, "9"},
        KeyRow{"ExclamationIsShift1", {Qt::Key_Exclam, 0}, unknown, "1"},
        KeyRow{"ParenRightIsShift0", {Qt::Key_ParenRight, 0}, unknown, "0"},
        KeyRow{"ColonIsShiftSemicolon", {Qt::Key_Colon, 0}, unknown, "semicolon"},
        KeyRow{"NoSuchKeyOnTheMac", {Qt::Key_F13, 0}, unknown, ""},
        // Scan codes name the physical key: a German layout's keys land where a Mac user types.
        KeyRow{"ScanCodeLeftAlt", {Qt::Key_unknown, 64}, xkb, "option"},
        KeyRow{"ScanCodeRightAlt", {Qt::Key_AltGr, 108}, xkb, "option"},
        KeyRow{"ScanCodeSuper", {Qt::Key_Super_L, 133}, xkb, "command"},
        KeyRow{"ScanCodeTab", {Qt::Key_Backtab, 23}, xkb, "tab"},
        KeyRow{"ScanCodeGraveUnderDeadCircumflex", {Qt::Key_Dead_Circumflex, 49}, xkb, "grave"},
        KeyRow{"ScanCodeZOfAGermanY", {Qt::Key_Z, 29}, xkb, "y"},
        KeyRow{"ScanCodeSemicolonOfAGermanUmlaut", {Qt::Key_Odiaeresis, 47}, xkb, "semicolon"},
        KeyRow{"ScanCodeUp", {Qt::Key_Up, 111}, xkb, "up"},
        KeyRow{"UnlistedScanCodeFallsBackToTheQtKey", {Qt::Key_Escape, 250}, xkb, "escape"},
        // Other platforms' codes mean something else: the Qt key decides.
        KeyRow{"ForeignScanCodeIgnored", {Qt::Key_Tab, 49}, unknown, "tab"}),
    [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

// Both Wayland names count as xkb, so a comparison with "wayland" alone would fail here. A null
// name is a valid argument and gives unknown, which leaves the decision to the Qt key.
TEST(PlaygroundKeyMapTest, ReadsScanCodesOnTheXkbPlatformsOnly) {
    EXPECT_EQ(nativeScanCodesOf("xcb"), NativeScanCodes::xkb);
    EXPECT_EQ(nativeScanCodesOf("wayland"), NativeScanCodes::xkb);
    EXPECT_EQ(nativeScanCodesOf("wayland-egl"), NativeScanCodes::xkb);
    EXPECT_EQ(nativeScanCodesOf("offscreen"), NativeScanCodes::unknown);
    EXPECT_EQ(nativeScanCodesOf("windows"), NativeScanCodes::unknown);
    EXPECT_EQ(nativeScanCodesOf(nullptr), NativeScanCodes::unknown);
}

} // namespace
} // namespace wendlo
