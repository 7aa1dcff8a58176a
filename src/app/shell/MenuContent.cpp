/*
 * Describes the menu as plain data, without touching any widget, so its content depends only on
 * the three arguments. Whoever calls it turns the items into real menu entries.
 */
#include "app/shell/MenuContent.h"

namespace wendlo {
namespace {

MenuItem separator() {
    return {.kind = MenuItem::Kind::separator};
}

MenuItem button(std::string title, MenuAction action, std::string keyEquivalent = {}, bool enabled = true) {
    return {.title = std::move(title),
            .keyEquivalent = std::move(keyEquivalent),
            .enabled = enabled,
            .action = action};
}

} // namespace

std::vector<MenuItem> menuContent(PermissionGrantStatus accessibility, bool canCheckForUpdates,
                                  const DesktopWording& wording) {
    // Any status other than granted, not just a refusal, gives the button that leads to the
    // settings. Once granted, the place is taken by a disabled, dimmed label.
    MenuItem permission =
        accessibility == PermissionGrantStatus::granted
            ? MenuItem{.kind = MenuItem::Kind::label,
                       .title = std::string(wording.text(DesktopText::menuAccessibilityGranted)),
                       .symbol = "checkmark",
                       .enabled = false,
                       .dimmed = true}
            : button(std::string(wording.text(DesktopText::menuOpenAccessibilitySettings)),
                     MenuAction::openAccessibilitySettings);
    // The order here is the menu's order. The empty braces for the updates item stand for no key
    // equivalent, and are needed to reach the `enabled` parameter after it.
    return {
        button("About Wendlo", MenuAction::about),
        separator(),
        std::move(permission),
        separator(),
        button("Settings\u2026", MenuAction::settings, "Ctrl+,"),
        button("Check for Updates\u2026", MenuAction::checkForUpdates, {}, canCheckForUpdates),
        separator(),
        button("Copy Diagnostics", MenuAction::copyDiagnostics),
        button("Report a Bug\u2026", MenuAction::reportBug),
        separator(),
        button("Quit Wendlo", MenuAction::quit, "Ctrl+Q"),
    };
}

} // namespace wendlo
