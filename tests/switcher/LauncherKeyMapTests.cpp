/*
 * Checks a pure table: a key code, its modifier flags and the autorepeat bit go into
 * launcherKeyCommand, and the command that comes back must equal the row's expected one. Rows
 * share no state, so they can be added or reordered freely.
 */
#include "switcher/LauncherKeyMap.h"

#include <gtest/gtest.h>
#include <vector>

namespace wendlo {
namespace {

using Kind = LauncherKeyCommand::Kind;

struct KeyMapRow {
    const char* name;
    std::int64_t keyCode;
    EventFlags flags;
    bool isAutorepeat;
    LauncherKeyCommand expected;
};

TEST(LauncherKeyMap, MapsEachKeyToItsCommand) {
    constexpr EventFlags none = 0;
    // Arrow rows carry both of these flags, so the mapping must recognise an arrow with them set
    // rather than insist on empty flags.
    constexpr EventFlags arrow = EventFlag::numericPad | EventFlag::secondaryFunction;
    // Keys appear more than once where flags or repeat decide the result. Space types alone,
    // toggles the mode with Option, and yields nothing when that chord repeats, while Up and
    // Delete still act on a repeat.
    const std::vector<KeyMapRow> rows = {
        {"Return opens", VirtualKeyCode::returnKey, none, false, {Kind::commitSelection}},
        {"keypad Enter opens",
         VirtualKeyCode::keypadEnter,
         EventFlag::numericPad,
         false,
         {Kind::commitSelection}},
        {"Right selects the next item", VirtualKeyCode::rightArrow, arrow, false, {Kind::moveSelection, +1}},
        {"Down selects the next item", VirtualKeyCode::downArrow, arrow, false, {Kind::moveSelection, +1}},
        {"Left selects the previous item",
         VirtualKeyCode::leftArrow,
         arrow,
         false,
         {Kind::moveSelection, -1}},
        {"Up selects the previous item", VirtualKeyCode::upArrow, arrow, true, {Kind::moveSelection, -1}},
        {"Tab selects the next item", VirtualKeyCode::tab, none, false, {Kind::moveSelection, +1}},
        {"Shift-Tab selects the previous item",
         VirtualKeyCode::tab,
         EventFlag::shift,
         false,
         {Kind::moveSelection, -1}},
        {"Option-Space switches the mode",
         VirtualKeyCode::space,
         EventFlag::alternate,
         false,
         {Kind::toggleMode}},
        {"a held Option-Space does not switch again",
         VirtualKeyCode::space,
         EventFlag::alternate,
         true,
         {Kind::nothing}},
        {"Space alone types", VirtualKeyCode::space, none, false, {Kind::typeText}},
        {"Delete deletes backwards", VirtualKeyCode::deleteKey, none, true, {Kind::deleteBackward}},
        {"Escape closes", VirtualKeyCode::escape, none, false, {Kind::endSession}},
        {"a letter types", 0, none, false, {Kind::typeText}},
        {"an Option letter types (its accent is dropped later)",
         14,
         EventFlag::alternate,
         false,
         {Kind::typeText}},
    };
    for (const KeyMapRow& row : rows) {
        // EXPECT lets the remaining rows run after a mismatch, and the row name tells which one
        // failed.
        EXPECT_EQ(launcherKeyCommand(row.keyCode, row.flags, row.isAutorepeat), row.expected) << row.name;
    }
}

} // namespace
} // namespace wendlo
