#pragma once

#include <cstdint>
#include <optional>

namespace wendlo {

// Which native scan codes a key event of the display server carries. X11 and Wayland both report
// XKB key codes (the kernel's evdev code plus 8), which name the physical key whatever the layout;
// other platforms' codes are not read.
enum class NativeScanCodes { xkb, unknown };

// A key of the person's keyboard, as Qt reports it.
struct QtKeyStroke {
    int key = 0; // Qt::Key
    std::uint32_t nativeScanCode = 0;
};

// The simulated US keyboard's key for a key of the person's keyboard: Alt is Option, Ctrl is Control,
// Meta and Super are Command, and the rest are the keys of the same place (a German Ö is the
// semicolon key), so every gesture is typed where a Mac user's fingers expect it. The physical key
// is read from the scan code when the platform's codes are known, else from the Qt key (shifted
// symbols mapped back to their key, Backtab to Tab). Nothing for a key the simulated keyboard lacks.
std::optional<std::int64_t> simulatedKeyCodeFor(QtKeyStroke stroke, NativeScanCodes scanCodes);

// The scan-code kind of the running Qt platform plugin ("xcb", "wayland", …).
NativeScanCodes nativeScanCodesOf(const char* platformName);

} // namespace wendlo
