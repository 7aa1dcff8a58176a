#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/CoreFoundationValue.h"

#include <cstdint>
#include <string_view>

namespace wendlo {

// Options of the window-list call, with the platform's bit values; combined with `|`.
namespace WindowListOption {
inline constexpr std::uint32_t all = 0;
inline constexpr std::uint32_t onScreenOnly = 1;
inline constexpr std::uint32_t excludeDesktopElements = 16;
} // namespace WindowListOption

// kCGNullWindowID: the list is not taken relative to any window.
inline constexpr WindowIdentifier nullWindowIdentifier = 0;

// Keys of one window-list dictionary.
namespace WindowListKey {
inline constexpr std::string_view number = "kCGWindowNumber";
inline constexpr std::string_view ownerProcessIdentifier = "kCGWindowOwnerPID";
inline constexpr std::string_view bounds = "kCGWindowBounds"; // see rectangleDictionaryRepresentation
inline constexpr std::string_view ownerName = "kCGWindowOwnerName";
inline constexpr std::string_view name = "kCGWindowName";
inline constexpr std::string_view layer = "kCGWindowLayer";
inline constexpr std::string_view alpha = "kCGWindowAlpha";
} // namespace WindowListKey

// The same keys as shared strings, for building the list: every dictionary a window server builds
// with them shares one block per key, as the platform's dictionaries share its key constants, instead
// of holding seven small strings of its own.
struct WindowListKeyStrings {
    CFString number{WindowListKey::number};
    CFString ownerProcessIdentifier{WindowListKey::ownerProcessIdentifier};
    CFString bounds{WindowListKey::bounds};
    CFString ownerName{WindowListKey::ownerName};
    CFString name{WindowListKey::name};
    CFString layer{WindowListKey::layer};
    CFString alpha{WindowListKey::alpha};
};
const WindowListKeyStrings& windowListKeyStrings();

// The Quartz window server's window list as far as the program reads it.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // CGWindowListCopyWindowInfo: normally an array with one dictionary per window, front to back.
    // Callers must expect anything: null, another kind of value, dictionaries missing keys or holding
    // values of other types.
    virtual CFValue copyWindowInfo(std::uint32_t options, WindowIdentifier relativeToWindow) const = 0;
};

} // namespace wendlo
