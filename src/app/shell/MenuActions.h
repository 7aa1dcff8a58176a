#pragma once

#include "app/WendloApplicationDelegate.h"
#include "app/shell/MenuContent.h"

#include <functional>
#include <memory>

namespace wendlo {

// What the menu-bar extra's items do, on the delegate's objects. `showAboutPanel`, `quit` and
// `showBugReport` are the running program's own (dialogs, the event loop's end). "Report a Bug…" hands
// the mail link to the desktop; when nothing takes it, the report is shown for the person to copy.
struct MenuActionHandlers {
    std::function<void()> showAboutPanel;
    std::function<void()> quit;
    std::function<void(const std::string& report)> showBugReport;
};

void performMenuAction(MenuAction action, WendloApplicationDelegate& delegate,
                       const MenuActionHandlers& handlers);

} // namespace wendlo
