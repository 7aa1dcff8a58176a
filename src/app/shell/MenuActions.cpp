/*
 * Carries out a chosen menu item through one switch, which calls a platform service, an object of
 * the delegate's or one of the program's own handlers. The bug report has a second step: a
 * callback that runs once the desktop has said whether the mail link was opened.
 */
#include "app/shell/MenuActions.h"

#include "settings/SettingsNavigation.h"

namespace wendlo {

void performMenuAction(MenuAction action, WendloApplicationDelegate& delegate,
                       const MenuActionHandlers& handlers) {
    const PlatformServices& platform = delegate.platform();
    switch (action) {
    case MenuAction::none:
        return;
    case MenuAction::about:
        // The program is activated before the panel is asked for, and also when no handler is set.
        platform.application->activateIgnoringOtherApplications();
        if (handlers.showAboutPanel) {
            handlers.showAboutPanel();
        }
        return;
    case MenuAction::openAccessibilitySettings:
        delegate.permissionStatusCoordinator()->openSystemSettings(PermissionCapability::accessibility);
        return;
    case MenuAction::settings:
        platform.application->activateIgnoringOtherApplications();
        platform.application->sendAction(showSettingsWindowAction);
        return;
    case MenuAction::checkForUpdates:
        delegate.softwareUpdateService()->checkForUpdates();
        return;
    case MenuAction::copyDiagnostics:
        delegate.bugReportComposer()->copyDiagnosticsToPasteboard();
        return;
    case MenuAction::reportBug: {
        const auto link = delegate.bugReportComposer()->bugReportMailURL();
        // Either step can come up empty: the composer may give no link, or the link may not parse
        // as a URL. Both leave `url` empty and end in the one error below.
        const auto url = link ? URL::fromString(*link) : std::nullopt;
        if (!url) {
            Logger(LogCategory::diagnostics).error("could not compose bug report URL");
            return;
        }
        // The composer is the delegate's and lives as long as it; the answer may come after a quit.
        platform.workspace->openURLReportingOutcome(
            *url, [composer = std::weak_ptr<BugReportComposer>(delegate.bugReportComposer()),
                   show = handlers.showBugReport](bool opened) {
                if (opened) {
                    return;
                }
                Logger(LogCategory::diagnostics)
                    .error("no mail program took the bug report link; showing the report to copy");
                // If the composer is gone by now, only the log line above remains. Otherwise
                // `strong` keeps it alive while the report is composed and shown. `show` is a copy
                // because `handlers` is a reference that may not outlast the call.
                const auto strong = composer.lock();
                if (strong && show) {
                    show(strong->bugReportText());
                }
            });
        return;
    }
    case MenuAction::quit:
        if (handlers.quit) {
            handlers.quit();
        }
        return;
    }
}

} // namespace wendlo
