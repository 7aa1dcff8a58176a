#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace wendlo {

// The places where the program's own windows name something of the desktop they run on: its keys, its
// tray, its settings, what it needs installed. Each platform answers every one of them from its own
// table, so that a view reads one text and never asks which platform it runs on.
enum class DesktopText : std::size_t {
    // The welcome window.
    welcomeSubtitle,
    accessibilityName,
    accessibilityDescription,
    screenRecordingName,
    screenRecordingDescription,
    requestAccessButton,
    openPermissionSettingsButton, // empty: the request button stays instead
    privacyNote,
    // General.
    launchAtLoginFooter,
    menuBarSection,
    menuBarIconToggle,
    menuBarIconFooter,
    previewsRequirement,
    previewsOpenSettingsButton, // empty: not shown
    // Shortcuts: key caps and the hold modifier.
    optionGlyph, // before a key: "⌥" + "⇥"; after "release ": "release ⌥"
    controlGlyph,
    keyJoiner, // between the modifier and the key
    optionPickerLabel,
    controlPickerLabel,
    tabKey,
    shiftTabKey,
    launcherKeys,
    launcherMoveKeys,
    returnKey,
    escapeKey,
    holdModifierNote,
    reverseCyclingToggle,
    // About.
    aboutFooter,
    bundleIdentifierLabel,
    accessibilityRow,
    accessibilitySettingsButton, // empty: not shown
    accessibilityHelp,
    screenRecordingRow,
    screenRecordingSettingsButton, // empty: not shown
    screenRecordingHelp,
    permissionsFooterGranted,
    permissionsFooterNotGranted,
    // Shortcuts another program keeps: "%1" the shortcuts, "%2" who keeps them.
    heldShortcutsSummary,
    heldShortcutsUnknownHolder,
    heldShortcutsRecheckButton,
    // The menu.
    menuAccessibilityGranted,
    menuOpenAccessibilitySettings,
    // Diagnostics.
    diagnosticsSystemLabel, // ten characters wide, as every label of the report
    count
};

// One platform's table: every DesktopText with its wording (an empty text where the platform has
// nothing to show there).
class DesktopWording {
public:
    using Entry = std::pair<DesktopText, std::string_view>;

    constexpr DesktopWording(std::string_view platformName, std::span<const Entry> entries)
        : platformName_(platformName), entries_(entries) {}

    // The entry's text; empty when the table lacks it (the tables' test keeps them complete).
    std::string_view text(DesktopText key) const;
    // The same as a string, with "%1" and "%2" replaced.
    std::string format(DesktopText key, std::string_view first, std::string_view second = {}) const;
    std::span<const Entry> entries() const { return entries_; }
    std::string_view platformName() const { return platformName_; }

private:
    std::string_view platformName_;
    std::span<const Entry> entries_;
};

// The macOS words, which the simulated desktop uses.
const DesktopWording& macDesktopWording();

} // namespace wendlo
