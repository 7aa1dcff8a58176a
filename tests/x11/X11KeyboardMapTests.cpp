/*
 * Checks how X11 key names, modifier mappings and modifier states are translated to the engine's
 * key codes and event flags, and back. Inputs are literals, so the tests need neither a fixture
 * nor a display. The modifier tests follow one path: rows of keysyms are reduced to an
 * X11ModifierMasks value, and such masks then steer the translation of states, flags and lock
 * variants. A mask value lists the bits for Alt, Super, Num Lock and Scroll Lock, in that order,
 * with 0 for a modifier the keyboard lacks.
 */
#include "platform/x11/X11KeyboardMap.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wendlo {
namespace {

TEST(X11KeyboardMapTest, KeyNamesMapToTheEngineKeyPositions) {
    const struct {
        const char* keyName;
        // An unknown name must give std::nullopt and not 0, because 0 is itself a position, that
        // of AC01.
        std::optional<std::int64_t> keyCode;
    } rows[] = {
        {"TAB", VirtualKeyCode::tab},
        {"SPCE", VirtualKeyCode::space},
        {"TLDE", VirtualKeyCode::grave},
        {"ESC", VirtualKeyCode::escape},
        {"RTRN", VirtualKeyCode::returnKey},
        {"KPEN", VirtualKeyCode::keypadEnter},
        {"BKSP", VirtualKeyCode::deleteKey},
        {"LALT", VirtualKeyCode::option},
        {"LWIN", VirtualKeyCode::command},
        {"LCTL", VirtualKeyCode::control},
        {"LFSH", VirtualKeyCode::shift},
        {"LEFT", VirtualKeyCode::leftArrow},
        {"UP", VirtualKeyCode::upArrow},
        {"AC01", 0},
        {"AB01", 6},
        {"AC12", 42}, // the ISO key beside Return is Backslash's
        {"I120", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(virtualKeyCodeForKeyName(row.keyName), row.keyCode) << row.keyName;
    }
    // The way back is one to many: 42 yields both names, and the comparison fixes their order too.
    EXPECT_EQ(keyNamesForVirtualKeyCode(42), (std::vector<std::string_view>{"BKSL", "AC12"}));
    // Codes made up for unmapped keys start above 16 bits even for input 0.
    EXPECT_GT(unmappedVirtualKeyCode(0), 0xFFFF);
}

TEST(X11KeyboardMapTest, PositionFlagsMarkArrowsKeypadAndFunctionKeys) {
    EXPECT_EQ(keyPositionFlags(VirtualKeyCode::downArrow),
              EventFlag::numericPad | EventFlag::secondaryFunction);
    EXPECT_EQ(keyPositionFlags(VirtualKeyCode::keypadEnter), EventFlag::numericPad);
    EXPECT_EQ(keyPositionFlags(122), EventFlag::secondaryFunction); // F1
    EXPECT_EQ(keyPositionFlags(VirtualKeyCode::tab), 0u);
}

// The rows of the modifier mapping as a usual PC keyboard has them, with variations.
X11ModifierKeysyms pcMapping() {
    // The row index is the bit number of the modifier: row 3 is 1 << 3 = 0x08, row 6 is 1 << 6 =
    // 0x40. Rows 5 and 7 stay empty.
    X11ModifierKeysyms mapping;
    mapping[0] = {XKB_KEY_Shift_L, XKB_KEY_Shift_R};
    mapping[1] = {XKB_KEY_Caps_Lock};
    mapping[2] = {XKB_KEY_Control_L, XKB_KEY_Control_R};
    mapping[3] = {XKB_KEY_Alt_L, XKB_KEY_Meta_L, XKB_KEY_Alt_R};
    mapping[4] = {XKB_KEY_Num_Lock};
    mapping[6] = {XKB_KEY_Super_L, XKB_KEY_Super_R, XKB_KEY_Hyper_L};
    return mapping;
}

TEST(X11KeyboardMapTest, TheModifierBitsAreReadFromTheMapping) {
    EXPECT_EQ(modifierMasksFrom(pcMapping()), (X11ModifierMasks{0x08, 0x40, 0x10, 0}));

    X11ModifierKeysyms moved = pcMapping();
    std::swap(moved[3], moved[5]); // Alt on Mod3, nothing on Mod1
    moved[7] = {XKB_KEY_Scroll_Lock};
    EXPECT_EQ(modifierMasksFrom(moved), (X11ModifierMasks{0x20, 0x40, 0x10, 0x80}));

    X11ModifierKeysyms metaOnly = pcMapping();
    metaOnly[3] = {XKB_KEY_Meta_L};
    EXPECT_EQ(modifierMasksFrom(metaOnly).alt, 0x08) << "Meta stands in where no key is Alt";

    X11ModifierKeysyms onControl = pcMapping();
    // Num Lock now stands in rows 2 and 4. Taking both would give 0x14, and Control would then
    // count as a lock.
    onControl[2].push_back(XKB_KEY_Num_Lock);
    EXPECT_EQ(modifierMasksFrom(onControl).numLock, 0x10) << "Control stays Control";
}

TEST(X11KeyboardMapTest, ModifierStatesAndFlagsTranslateBothWays) {
    const X11ModifierMasks masks{0x08, 0x40, 0x10, 0x80};
    EXPECT_EQ(eventFlagsFromModifierState(0x01 | 0x08, masks), EventFlag::shift | EventFlag::alternate);
    EXPECT_EQ(eventFlagsFromModifierState(0x04 | 0x40, masks), EventFlag::control | EventFlag::command);
    EXPECT_EQ(eventFlagsFromModifierState(0x02 | 0x10 | 0x80, masks), 0u) << "locks are no modifiers";

    EXPECT_EQ(modifierStateFor(EventFlag::alternate | EventFlag::shift, masks), 0x09);
    EXPECT_EQ(modifierStateFor(EventFlag::control, masks), 0x04);
    // Without a Super bit the answer is no state at all; 0 would mean the bare key without
    // modifiers.
    EXPECT_EQ(modifierStateFor(EventFlag::command, X11ModifierMasks{0x08, 0, 0x10, 0}), std::nullopt);
    EXPECT_EQ(modifierStateFor(EventFlag::alternate, X11ModifierMasks{0x28, 0, 0, 0}), 0x08)
        << "the lowest of several Alt modifiers";
}

TEST(X11KeyboardMapTest, GrabsCoverEveryLockState) {
    // X matches a grab against the exact modifier state, so a shortcut needs one grab per
    // combination of locks. Caps Lock (0x02) and Num Lock (0x10) give 4 combinations, Scroll Lock
    // (0x80) doubles them to 8.
    EXPECT_EQ(lockVariants(X11ModifierMasks{0x08, 0x40, 0x10, 0}),
              (std::vector<std::uint16_t>{0x00, 0x02, 0x10, 0x12}));
    EXPECT_EQ(lockVariants(X11ModifierMasks{0x08, 0x40, 0x10, 0x80}),
              (std::vector<std::uint16_t>{0x00, 0x02, 0x10, 0x12, 0x80, 0x82, 0x90, 0x92}));
    EXPECT_EQ(lockVariants(X11ModifierMasks{0x08, 0x40, 0, 0}), (std::vector<std::uint16_t>{0x00, 0x02}))
        << "no NumLock modifier, no NumLock variants";
}

TEST(X11KeyboardMapTest, ShortcutsAreNamedAsTheLogNamesThem) {
    EXPECT_EQ(shortcutDisplayName({EventFlag::alternate | EventFlag::shift, VirtualKeyCode::tab}),
              "Alt+Shift+Tab");
    EXPECT_EQ(shortcutDisplayName({EventFlag::control, VirtualKeyCode::grave}), "Control+grave");
    EXPECT_EQ(shortcutDisplayName({EventFlag::command, VirtualKeyCode::space}), "Super+Space");
    // Position 0 has no friendly name here, so the X key name is shown.
    EXPECT_EQ(shortcutDisplayName({EventFlag::alternate, 0}), "Alt+AC01");
}

} // namespace
} // namespace wendlo
