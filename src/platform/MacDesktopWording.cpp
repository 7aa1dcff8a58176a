#include "platform/DesktopWording.h"

namespace wendlo {

namespace {

using enum DesktopText;

constexpr DesktopWording::Entry macEntries[] = {
    {welcomeSubtitle, "A keyboard-driven window switcher for macOS."},
    {accessibilityName, "Accessibility"},
    {accessibilityDescription,
     "Accessibility lets Wendlo list your windows, switch between them, and react to Option-Tab."},
    {screenRecordingName, "Screen Recording"},
    {screenRecordingDescription, "Screen Recording adds live window previews — optional."},
    {requestAccessButton, "Allow…"},
    {openPermissionSettingsButton, "Open System Settings"},
    {privacyNote, "Window contents are never read, and nothing ever leaves your Mac."},
    {launchAtLoginFooter, "Automatically start Wendlo when you log in to your Mac."},
    {menuBarSection, "Menu Bar"},
    {menuBarIconToggle, "Show menu bar icon"},
    {menuBarIconFooter, "With the icon hidden, Settings stays reachable by relaunching the app."},
    {previewsRequirement, "Live previews require Screen Recording"},
    {previewsOpenSettingsButton, "Open System Settings…"},
    {optionGlyph, "⌥"},
    {controlGlyph, "⌃"},
    {keyJoiner, ""},
    {optionPickerLabel, "⌥ Option"},
    {controlPickerLabel, "⌃ Control"},
    {tabKey, "⇥"},
    {shiftTabKey, "⇧⇥"},
    {launcherKeys, "⌥␣"},
    {launcherMoveKeys, "⇥ ↑ ↓"},
    {returnKey, "↩"},
    {escapeKey, "⎋"},
    {holdModifierNote, "Drives the switcher shortcuts above. Command isn't offered — macOS's own app "
                       "switcher owns Command-Tab."},
    {reverseCyclingToggle, "Cycle backward with Shift-Tab"},
    {aboutFooter,
     "Wendlo is a keyboard-driven window switcher for macOS, ordered by recency. Customize the hold "
     "modifier and cycling behavior on the Shortcuts tab."},
    {bundleIdentifierLabel, "Bundle ID"},
    {accessibilityRow, "Accessibility access"},
    {accessibilitySettingsButton, "Open Accessibility Settings…"},
    {accessibilityHelp,
     "Wendlo needs Accessibility access to list your windows, switch between them, and react to "
     "Option-Tab."},
    {screenRecordingRow, "Screen Recording access"},
    {screenRecordingSettingsButton, "Open Screen Recording Settings…"},
    {screenRecordingHelp, "Optional — adds live window previews to the switcher cards."},
    {permissionsFooterGranted,
     "Wendlo can list and switch your windows. Screen Recording is optional — it only adds live previews."},
    {permissionsFooterNotGranted,
     "Wendlo cannot switch windows without Accessibility. Click \"Open Accessibility "
     "Settings…\", then enable Wendlo in the list."},
    {heldShortcutsSummary, "%2 keeps %1 for itself, so Wendlo never sees them."},
    {heldShortcutsUnknownHolder, "Another program"},
    {heldShortcutsRecheckButton, "Check Again"},
    {menuAccessibilityGranted, "Accessibility permission granted"},
    {menuOpenAccessibilitySettings, "Open Accessibility Settings…"},
    {diagnosticsSystemLabel, "macOS:    "},
};

constexpr DesktopWording macWording("macOS", macEntries);

} // namespace

const DesktopWording& macDesktopWording() {
    return macWording;
}

} // namespace wendlo
