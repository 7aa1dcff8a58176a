#pragma once

#include "platform/DesktopWording.h"
#include "switcher/SwitcherRecords.h"

#include <string>
#include <vector>

namespace wendlo {

enum class MenuAction {
    none,
    about,
    openAccessibilitySettings,
    settings,
    checkForUpdates,
    copyDiagnostics,
    reportBug,
    quit
};

// One row of the menu-bar extra's menu.
struct MenuItem {
    enum class Kind { button, label, separator };
    Kind kind = Kind::button;
    std::string title;
    std::string symbol;        // a named symbol drawn before the title; empty for none
    std::string keyEquivalent; // "Ctrl+," style, empty for none
    bool enabled = true;
    bool dimmed = false; // secondary text colour
    MenuAction action = MenuAction::none;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The menu, top to bottom, for the current Accessibility grant and update state. Read afresh each
// time the menu opens.
std::vector<MenuItem> menuContent(PermissionGrantStatus accessibility, bool canCheckForUpdates,
                                  const DesktopWording& wording = macDesktopWording());

} // namespace wendlo
