/*
 * Keeps a tray icon and its menu in step with the preferences, the permission status and the
 * update service. The constructor connects the Qt signals, subscribes to the two sources of change
 * and then sets the first state. The menu is filled from menuContent each time it is rebuilt, and
 * a chosen item leaves through the `perform` collaborator.
 */
#include "app/shell/MenuBarExtra.h"

#include "app/shell/ShellImages.h"

#include <QAction>

namespace wendlo {

MenuBarExtra::MenuBarExtra(Collaborators collaborators) : collaborators_(std::move(collaborators)) {
    trayIcon_.setIcon(namedShellIcon("MenuBarIcon"));
    trayIcon_.setToolTip(QStringLiteral("Wendlo"));
    trayIcon_.setContextMenu(&menu_);
    // aboutToShow comes before the menu appears, so a permission granted since the last opening
    // already shows. The rebuild is finished before tracking is switched on.
    QObject::connect(&menu_, &QMenu::aboutToShow, [this] {
        rebuildMenu();
        if (collaborators_.setTracking) {
            collaborators_.setTracking(true);
        }
    });
    QObject::connect(&menu_, &QMenu::aboutToHide, [this] {
        if (collaborators_.setTracking) {
            collaborators_.setTracking(false);
        }
    });
    // A left click opens the same menu where the tray reports clicks instead of showing it.
    QObject::connect(&trayIcon_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             menu_.popup(QCursor::pos());
                         }
                     });
    // From the initialiser on, the constructor's parameter has been moved from, so the body reads
    // the member instead.
    preferencesSubscription_ = collaborators_.preferences->observePreferences(
        [this](const SwitcherPreferences& preferences) { applyVisibility(preferences.menuBarIconVisible); });
    updatesSubscription_ =
        collaborators_.updates->observeCanCheckForUpdates([this](const bool&) { rebuildMenu(); });
    // The first state is set here, whether or not the subscriptions report a value at once.
    rebuildMenu();
    applyVisibility(collaborators_.preferences->preferences().menuBarIconVisible);
}

MenuBarExtra::~MenuBarExtra() {
    // `menu_` is declared after `trayIcon_` and so is destroyed first; hiding here takes the icon
    // down while its menu still exists.
    trayIcon_.hide();
}

void MenuBarExtra::applyVisibility(bool visible) {
    if (visible) {
        trayIcon_.show();
    } else {
        trayIcon_.hide();
    }
}

void MenuBarExtra::rebuildMenu() {
    // Clearing deletes the actions the menu owns, and their connections with them, so rebuilds do
    // not pile up. A QAction pointer taken from the menu must not be kept across a rebuild.
    menu_.clear();
    const auto items = menuContent(collaborators_.permissions->status(PermissionCapability::accessibility),
                                   collaborators_.updates->canCheckForUpdates(), *collaborators_.wording);
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::separator) {
            menu_.addSeparator();
            continue;
        }
        QAction* action = menu_.addAction(QString::fromStdString(item.title));
        if (!item.symbol.empty()) {
            action->setIcon(namedShellIcon(item.symbol));
        }
        if (!item.keyEquivalent.empty()) {
            action->setShortcut(QKeySequence(QString::fromStdString(item.keyEquivalent)));
        }
        action->setEnabled(item.enabled);
        // Labels get no connection and stay inert. The action is copied because `item` refers into
        // a list that is gone when this method returns, while the click comes later.
        if (item.kind == MenuItem::Kind::button) {
            const MenuAction menuAction = item.action;
            QObject::connect(action, &QAction::triggered,
                             [this, menuAction] { collaborators_.perform(menuAction); });
        }
    }
}

} // namespace wendlo
