#include "platform/wayland/WaylandDesktopWording.h"

namespace wendlo {

namespace {

using enum DesktopText;

// What a wlroots compositor has in place of a privacy grant: the protocols that let a program list
// and activate every window and put a panel above them ("Windows and shortcuts"), and a capture of
// single windows for the previews. Neither has a settings pane to open; the shortcuts are the
// compositor's key bindings, written in its own configuration.
constexpr DesktopWording::Entry waylandEntries[] = {
    {welcomeSubtitle, "A keyboard-driven window switcher for Wayland desktops."},
    {accessibilityName, "Windows and shortcuts"},
    {accessibilityDescription,
     "Wendlo lists your windows through the compositor, switches between them, and reacts to Alt+Tab."},
    {screenRecordingName, "Live previews"},
    {screenRecordingDescription, "Live window previews need a compositor that lets programs capture single "
                                 "windows — optional."},
    {requestAccessButton, "Check Again"},
    {openPermissionSettingsButton, ""},
    {privacyNote, "Window contents are never stored, and nothing ever leaves this computer."},
    {launchAtLoginFooter, "Automatically start Wendlo when you log in."},
    {menuBarSection, "System Tray"},
    {menuBarIconToggle, "Show tray icon"},
    {menuBarIconFooter, "With the icon hidden, Settings stays reachable by starting wendlo again."},
    {previewsRequirement, "Live previews need a compositor that lets programs capture single windows"},
    {previewsOpenSettingsButton, ""},
    {optionGlyph, "Alt"},
    {controlGlyph, "Ctrl"},
    {keyJoiner, "+"},
    {optionPickerLabel, "Alt"},
    {controlPickerLabel, "Ctrl"},
    {tabKey, "Tab"},
    {shiftTabKey, "Shift+Tab"},
    {launcherKeys, "Alt+Space"},
    {launcherMoveKeys, "Tab ↑ ↓"},
    {returnKey, "Enter"},
    {escapeKey, "Esc"},
    {holdModifierNote, "Drives the switcher shortcuts above. Ctrl takes Ctrl+Tab away from every browser and "
                       "terminal, which change tabs with it. Super isn't offered — the compositor keeps it."},
    {reverseCyclingToggle, "Cycle backward with Shift+Tab"},
    {aboutFooter,
     "Wendlo is a keyboard-driven window switcher for Wayland desktops, ordered by recency. Customize "
     "the hold modifier and cycling behavior on the Shortcuts tab."},
    {bundleIdentifierLabel, "Application ID"},
    {accessibilityRow, "Windows and shortcuts"},
    {accessibilitySettingsButton, ""},
    {accessibilityHelp, ""},
    {screenRecordingRow, "Live previews"},
    {screenRecordingSettingsButton, ""},
    {screenRecordingHelp, ""},
    {permissionsFooterGranted,
     "Wendlo can list and switch your windows. Window capture is optional — it only adds live previews."},
    {permissionsFooterNotGranted,
     "Wendlo cannot switch windows: it needs a compositor that offers the wlroots "
     "foreign-toplevel and layer-shell protocols."},
    {heldShortcutsSummary, "%2 keeps %1 for itself, so Wendlo never sees them."},
    {heldShortcutsUnknownHolder, "The compositor"},
    {heldShortcutsRecheckButton, "Check Again"},
    {menuAccessibilityGranted, "Window switching ready"},
    {menuOpenAccessibilitySettings, "Shortcut Settings…"},
    {diagnosticsSystemLabel, "OS:       "},
};

constexpr DesktopWording waylandWording("Wayland", waylandEntries);

} // namespace

const DesktopWording& waylandDesktopWording() {
    return waylandWording;
}

} // namespace wendlo
