#pragma once

#include "app/shell/MenuContent.h"
#include "platform/Logging.h"
#include "platform/Observable.h"
#include "switcher/SwitcherProtocols.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

namespace wendlo {

// The icon in the panel's tray (StatusNotifierItem where the desktop speaks it) with the program's
// menu. The icon is shown exactly while the preference menuBarIconVisible is on; the menu's content
// is read afresh each time it opens. While the menu is open the run loop is in its event-tracking
// mode (`setTracking`). Main thread only.
class MenuBarExtra {
public:
    struct Collaborators {
        std::shared_ptr<PreferencesProviding> preferences;
        std::shared_ptr<PermissionStatusProviding> permissions;
        std::shared_ptr<SoftwareUpdateService> updates;
        std::function<void(MenuAction)> perform;
        std::function<void(bool tracking)> setTracking;
        const DesktopWording* wording = &macDesktopWording();
    };

    explicit MenuBarExtra(Collaborators collaborators);
    ~MenuBarExtra();

    // Whether the icon is in the tray now.
    bool isIconVisible() const { return trayIcon_.isVisible(); }
    // The menu as it would open now; its actions perform the items.
    QMenu& menu() { return menu_; }
    void rebuildMenu();

private:
    void applyVisibility(bool visible);

    Collaborators collaborators_;
    QSystemTrayIcon trayIcon_;
    QMenu menu_;
    Subscription preferencesSubscription_;
    Subscription updatesSubscription_;
};

} // namespace wendlo
