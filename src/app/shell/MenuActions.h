#pragma once

#include "app/WendloApplicationDelegate.h"
#include "app/shell/MenuContent.h"

#include <functional>
#include <memory>

namespace wendlo {

// What the menu-bar extra's items do, on the delegate's objects. `showAboutPanel` and `quit` are the
// running program's own (a dialog, the event loop's end).
struct MenuActionHandlers {
    std::function<void()> showAboutPanel;
    std::function<void()> quit;
};

void performMenuAction(MenuAction action, WendloApplicationDelegate& delegate,
                       const MenuActionHandlers& handlers);

} // namespace wendlo
