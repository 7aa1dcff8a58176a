/*
 * Turns two logind D-Bus signals into in-process notifications. The constructor subscribes on the
 * system bus; after that Qt calls the two slots, and each posts to its own notification centre.
 * The sleep signal comes from a manager object at a fixed path, while the lock signal belongs to a
 * session object whose path has to be asked for first. `listening_` becomes true when either
 * subscription succeeds.
 */
#include "platform/x11/LogindSessionMonitor.h"

#include "platform/Logging.h"
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <unistd.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::lifecycle};
const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

} // namespace

LogindSessionMonitor::LogindSessionMonitor(std::shared_ptr<NotificationCenter> workspaceCenter,
                                           std::shared_ptr<NotificationCenter> distributedCenter)
    : workspaceCenter_(std::move(workspaceCenter)), distributedCenter_(std::move(distributedCenter)) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        log.info("no system bus: sleep and screen lock are not observed");
        return;
    }
    listening_ = bus.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                             SLOT(prepareForSleep(bool)));
    QDBusInterface manager(service, managerPath, managerInterface, bus);
    // The session lookup blocks the constructor, so the wait for a reply is capped at 500 ms.
    manager.setTimeout(500);
    const QDBusReply<QDBusObjectPath> session =
        manager.call(QStringLiteral("GetSessionByPID"), static_cast<quint32>(::getpid()));
    if (session.isValid()) {
        // The connect call stands first in the `||`, so it runs even when the sleep subscription
        // already succeeded, and its failure does not erase that success.
        listening_ = bus.connect(service, session.value().path(), sessionInterface, QStringLiteral("Lock"),
                                 this, SLOT(sessionLocked())) ||
                     listening_;
    }
    if (!listening_) {
        log.info("logind is not reachable: sleep and screen lock are not observed");
    }
}

void LogindSessionMonitor::prepareForSleep(bool start) {
    // logind sends true before suspending and false after waking, so waking posts nothing.
    if (start) {
        workspaceCenter_->post(Notification{std::string(WorkspaceNotification::willSleep), {}});
    }
}

void LogindSessionMonitor::sessionLocked() {
    distributedCenter_->post(Notification{std::string(screenIsLockedNotification), {}});
}

} // namespace wendlo
