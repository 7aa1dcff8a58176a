#pragma once

#include "platform/CoreFoundationString.h"
#include "platform/Date.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "switcher/AccessibilityWindowElement.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendlo {

// One window the user can switch to. Identity, equality and hash are the window number alone: two
// records of the same window taken at different moments are equal.
struct SwitchableWindow {
    WindowIdentifier windowIdentifier = 0;
    ProcessIdentifier owningProcessIdentifier = 0;
    std::string owningApplicationName;
    CFString windowTitle; // shared with the answer it was read from
    AccessibilityWindowElement accessibilityElement{AXUIElement()};
    bool isMinimized = false;
    Rect screenFrame;
    // The only field that changes after construction; the distant past when unknown.
    Date lastFocusedTimestamp = Date::distantPast();

    WindowIdentifier id() const { return windowIdentifier; }
    friend bool operator==(const SwitchableWindow& left, const SwitchableWindow& right) {
        return left.windowIdentifier == right.windowIdentifier;
    }
};

// A list of windows made once and then only read: the switcher session and the overlay that shows it
// hold the same one instead of a copy each. Null reads as an empty list.
using SharedSwitchableWindows = std::shared_ptr<const std::vector<SwitchableWindow>>;

inline SharedSwitchableWindows shareSwitchableWindows(std::vector<SwitchableWindow> windows) {
    return std::make_shared<const std::vector<SwitchableWindow>>(std::move(windows));
}

// The list a shared one holds: an empty one for null.
inline const std::vector<SwitchableWindow>& windowsOf(const SharedSwitchableWindows& windows) {
    static const std::vector<SwitchableWindow> none;
    return windows ? *windows : none;
}

// One row of the launcher list. The icon takes no part in equality; an absent subtitle differs from
// an empty one.
struct LauncherItem {
    std::string identifier;
    std::string title;
    std::optional<std::string> subtitle;
    ImageReference icon;

    const std::string& id() const { return identifier; }
    friend bool operator==(const LauncherItem& left, const LauncherItem& right) {
        return left.identifier == right.identifier && left.title == right.title &&
               left.subtitle == right.subtitle;
    }
};

// The string-valued enumerations of the preferences, with their stored values.
enum class SwitcherHoldModifier { option, control };
enum class SwitcherOverlayLayoutStyle { row, grid };
enum class SwitcherCardSize { small, medium, large };

std::string_view storedValue(SwitcherHoldModifier modifier);
std::string_view storedValue(SwitcherOverlayLayoutStyle style);
std::string_view storedValue(SwitcherCardSize size);
// The case whose stored value is `value`; nothing for an unknown string.
std::optional<SwitcherHoldModifier> holdModifierFromStoredValue(std::string_view value);
std::optional<SwitcherOverlayLayoutStyle> overlayLayoutStyleFromStoredValue(std::string_view value);
std::optional<SwitcherCardSize> cardSizeFromStoredValue(std::string_view value);

// Every case in declaration order, for pickers and loops.
inline constexpr SwitcherHoldModifier allHoldModifiers[] = {SwitcherHoldModifier::option,
                                                            SwitcherHoldModifier::control};
inline constexpr SwitcherOverlayLayoutStyle allOverlayLayoutStyles[] = {SwitcherOverlayLayoutStyle::row,
                                                                        SwitcherOverlayLayoutStyle::grid};
inline constexpr SwitcherCardSize allCardSizes[] = {SwitcherCardSize::small, SwitcherCardSize::medium,
                                                    SwitcherCardSize::large};

// Quartz event-flag masks of the modifier keys.
namespace EventFlagMask {
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t alternate = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
} // namespace EventFlagMask

// The event-flag mask the shortcut interceptor tests for the hold modifier.
constexpr std::uint64_t eventFlagMask(SwitcherHoldModifier modifier) {
    return modifier == SwitcherHoldModifier::option ? EventFlagMask::alternate : EventFlagMask::control;
}

struct SwitcherShortcutConfiguration {
    SwitcherHoldModifier holdModifier = SwitcherHoldModifier::option;
    std::uint16_t triggerKeyCode = 48; // Tab
    friend bool operator==(const SwitcherShortcutConfiguration&,
                           const SwitcherShortcutConfiguration&) = default;
    std::size_t hash() const {
        return std::hash<int>{}(static_cast<int>(holdModifier)) * 31 +
               std::hash<std::uint16_t>{}(triggerKeyCode);
    }
};

// The user's preferences, with the values a fresh installation starts with.
struct SwitcherPreferences {
    SwitcherShortcutConfiguration shortcutConfiguration;
    bool reverseCyclingEnabled = true;
    bool sameApplicationCyclingEnabled = true;
    bool thumbnailsEnabled = true;
    SwitcherOverlayLayoutStyle overlayLayoutStyle = SwitcherOverlayLayoutStyle::row;
    SwitcherCardSize cardSize = SwitcherCardSize::medium;
    bool menuBarIconVisible = true;
    friend bool operator==(const SwitcherPreferences&, const SwitcherPreferences&) = default;
};

// The direction of an arrow key.
enum class SwitcherSelectionDirection { left, right, up, down };

enum class PermissionCapability { accessibility, screenRecording };
inline constexpr PermissionCapability allPermissionCapabilities[] = {PermissionCapability::accessibility,
                                                                     PermissionCapability::screenRecording};
// The case name, as written into log lines: "accessibility", "screenRecording".
std::string_view caseName(PermissionCapability capability);
// The name shown to the user: "Accessibility", "Screen Recording".
std::string_view displayName(PermissionCapability capability);

enum class PermissionGrantStatus { granted, notGranted };

// What a focus event source hands its observer. `element` is set for the five window cases.
struct WindowFocusEvent {
    enum class Kind {
        focusedWindowChanged,
        applicationActivated,
        windowCreated,
        windowDestroyed,
        windowMinimized,
        windowDeminimized,
        processTerminated,
    };

    Kind kind;
    std::optional<AccessibilityWindowElement> element;
    ProcessIdentifier processIdentifier = 0;

    static WindowFocusEvent focusedWindowChanged(AccessibilityWindowElement element,
                                                 ProcessIdentifier process) {
        return {Kind::focusedWindowChanged, std::move(element), process};
    }
    static WindowFocusEvent applicationActivated(ProcessIdentifier process) {
        return {Kind::applicationActivated, std::nullopt, process};
    }
    static WindowFocusEvent windowCreated(AccessibilityWindowElement element, ProcessIdentifier process) {
        return {Kind::windowCreated, std::move(element), process};
    }
    static WindowFocusEvent windowDestroyed(AccessibilityWindowElement element, ProcessIdentifier process) {
        return {Kind::windowDestroyed, std::move(element), process};
    }
    static WindowFocusEvent windowMinimized(AccessibilityWindowElement element, ProcessIdentifier process) {
        return {Kind::windowMinimized, std::move(element), process};
    }
    static WindowFocusEvent windowDeminimized(AccessibilityWindowElement element, ProcessIdentifier process) {
        return {Kind::windowDeminimized, std::move(element), process};
    }
    static WindowFocusEvent processTerminated(ProcessIdentifier process) {
        return {Kind::processTerminated, std::nullopt, process};
    }
    friend bool operator==(const WindowFocusEvent&, const WindowFocusEvent&) = default;
};

// One frame of the launcher list, from the launcher session to the overlay.
struct LauncherOverlayPresentation {
    std::string modeDisplayName;
    std::string searchPlaceholder;
    std::string searchQuery;
    std::vector<LauncherItem> items;
    std::ptrdiff_t selectedIndex = 0;
    friend bool operator==(const LauncherOverlayPresentation&, const LauncherOverlayPresentation&) = default;
};

} // namespace wendlo

template <>
struct std::hash<wendlo::SwitchableWindow> {
    std::size_t operator()(const wendlo::SwitchableWindow& window) const {
        return std::hash<wendlo::WindowIdentifier>{}(window.windowIdentifier);
    }
};

template <>
struct std::hash<wendlo::LauncherItem> {
    std::size_t operator()(const wendlo::LauncherItem& item) const {
        return std::hash<std::string>{}(item.identifier);
    }
};

template <>
struct std::hash<wendlo::SwitcherShortcutConfiguration> {
    std::size_t operator()(const wendlo::SwitcherShortcutConfiguration& configuration) const {
        return configuration.hash();
    }
};
