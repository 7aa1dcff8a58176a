/*
 * Supplies the X11 wording of the program's texts: a constant table pairs DesktopText keys with
 * strings, one DesktopWording object is built over it under the name "X11", and a function hands
 * out a reference to that object. Callers look texts up through the DesktopWording type, so
 * changing a phrase means editing its row and nothing else here. Rows with numbered placeholders
 * must keep the numbers when reworded: in heldShortcutsSummary the holder is %2 and comes before
 * the shortcuts, %1.
 */
#include "platform/x11/X11DesktopWording.h"

namespace wendlo {

namespace {

using enum DesktopText;

// What X11 has in place of a privacy grant: a window manager that follows EWMH and leaves the
// program its shortcuts ("Windows and shortcuts"), and Composite with RENDER for the previews. Neither
// has a settings pane to open; a shortcut the window manager keeps is freed in its own configuration,
// which the held-shortcuts notice spells out.
constexpr DesktopWording::Entry x11Entries[] = {
    {welcomeSubtitle, "A keyboard-driven window switcher for X11 desktops."},
    {accessibilityName, "Windows and shortcuts"},
    {accessibilityDescription,
     "Wendlo lists your windows through the window manager, switches between them, and reacts to Alt+Tab."},
    {screenRecordingName, "Live previews"},
    {screenRecordingDescription, "The X server's Composite and RENDER extensions add live window previews — "
                                 "optional."},
    {requestAccessButton, "Check Again"},
    {openPermissionSettingsButton, ""},
    {privacyNote, "Window contents are never stored, and nothing ever leaves this computer."},
    {launchAtLoginFooter, "Automatically start Wendlo when you log in."},
    {menuBarSection, "System Tray"},
    {menuBarIconToggle, "Show tray icon"},
    {menuBarIconFooter, "With the icon hidden, Settings stays reachable by starting wendlo again."},
    {previewsRequirement, "Live previews need the X server's Composite and RENDER extensions"},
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
                       "terminal, which change tabs with it. Super isn't offered — the desktop keeps it."},
    {reverseCyclingToggle, "Cycle backward with Shift+Tab"},
    {aboutFooter,
     "Wendlo is a keyboard-driven window switcher for X11 desktops, ordered by recency. Customize "
     "the hold modifier and cycling behavior on the Shortcuts tab."},
    {bundleIdentifierLabel, "Application ID"},
    {accessibilityRow, "Windows and shortcuts"},
    {accessibilitySettingsButton, ""},
    {accessibilityHelp, ""},
    {screenRecordingRow, "Live previews (Composite)"},
    {screenRecordingSettingsButton, ""},
    {screenRecordingHelp, ""},
    {permissionsFooterGranted,
     "Wendlo can list and switch your windows. Composite is optional — it only adds live previews."},
    {permissionsFooterNotGranted, "Wendlo cannot switch windows: it needs a window manager that follows EWMH "
                                  "and leaves it at least one of its shortcuts."},
    {heldShortcutsSummary, "%2 keeps %1 for itself, so Wendlo never sees them."},
    {heldShortcutsUnknownHolder, "The window manager"},
    {heldShortcutsRecheckButton, "Check Again"},
    {menuAccessibilityGranted, "Window switching ready"},
    {menuOpenAccessibilitySettings, "Shortcut Settings…"},
    {diagnosticsSystemLabel, "OS:       "},
};

// Built at compile time, as its table is, so no start-up code runs for it and the order in which
// other files initialise their statics does not matter. A row that is not a constant expression
// would fail to compile here.
constexpr DesktopWording x11Wording("X11", x11Entries);

} // namespace

// Returns the same object on each call. It has static storage, so the reference stays valid for
// the whole run and the caller must not free it. The object is constant, so threads can read it
// together without a lock.
const DesktopWording& x11DesktopWording() {
    return x11Wording;
}

} // namespace wendlo
