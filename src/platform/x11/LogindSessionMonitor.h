#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>
#include <memory>

namespace wendlo {

// Sleep and screen lock from logind on the system bus: "PrepareForSleep(true)" of the manager posts
// the workspace's will-sleep notification, "Lock" of this login session posts the distributed
// screen-locked notification. Without a system bus or logind it logs one line and stays silent.
class LogindSessionMonitor final : public QObject {
    Q_OBJECT
public:
    LogindSessionMonitor(std::shared_ptr<NotificationCenter> workspaceCenter,
                         std::shared_ptr<NotificationCenter> distributedCenter);
    bool isListening() const { return listening_; }

private Q_SLOTS:
    void prepareForSleep(bool start);
    void sessionLocked();

private:
    std::shared_ptr<NotificationCenter> workspaceCenter_;
    std::shared_ptr<NotificationCenter> distributedCenter_;
    bool listening_ = false;
};

} // namespace wendlo
