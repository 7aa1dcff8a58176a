#pragma once

#include "platform/EventTap.h"

#include <cstdint>

namespace wendlo {

// What one key-down means to the open launcher. `typeText` asks for the key's text to be appended to
// the query (when it produces any); the launcher decides nothing else from the key.
struct LauncherKeyCommand {
    enum class Kind {
        nothing,
        commitSelection,
        moveSelection,
        toggleMode,
        deleteBackward,
        endSession,
        typeText,
    };

    Kind kind = Kind::nothing;
    int step = 0; // moveSelection: +1 next item, -1 previous item

    friend bool operator==(const LauncherKeyCommand&, const LauncherKeyCommand&) = default;
};

// The launcher's key map: Return and keypad Enter open the selected item, Right and Down select the
// next item and Left and Up the previous one, Tab the next (with Shift the previous), Option-Space
// switches the mode (an auto-repeat of it does nothing), Delete deletes backwards, Escape closes; every
// other key, Space without Option included, types its text. Pure: only the caller acts on the result.
LauncherKeyCommand launcherKeyCommand(std::int64_t keyCode, EventFlags flags, bool isAutorepeat);

} // namespace wendlo
