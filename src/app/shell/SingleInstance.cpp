#include "app/shell/SingleInstance.h"

#include "app/shell/PrivateRuntimeFolder.h"
#include "platform/Logging.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace wendlo {
namespace {

constexpr const char* reopenMessage = "reopen\n";
const Logger log{LogCategory::lifecycle};

} // namespace

std::optional<std::string> SingleInstance::defaultSocketPath() {
    const Expected<std::string> folder = locatePrivateRuntimeFolder();
    if (!folder) {
        log.error("%{public}s, so it cannot hold the single-instance lock; running without one",
                  folder.failure().message());
        return std::nullopt;
    }
    return *folder + "/tech.quillon.wendlo.socket";
}

SingleInstance::SingleInstance(std::string socketPath) : socketPath_(std::move(socketPath)) {
    if (!socketPath_.empty()) {
        lock_ = std::make_unique<QLockFile>(QString::fromStdString(socketPath_ + ".lock"));
        lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    }
}

void SingleInstance::setReopenHandler(std::function<void()> handler) {
    reopenHandler_ = std::move(handler);
    if (server_) {
        server_->setReopenHandler(reopenHandler_);
    }
}

SingleInstance::Role SingleInstance::claim() {
    if (!lock_) {
        return Role::primary;
    }
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            return handOver() ? Role::handedOver : Role::unavailable;
        }
        log.error("cannot take the single-instance lock %{public}s; running without it",
                  socketPath_ + ".lock");
        return Role::primary;
    }
    server_ = std::make_unique<SingleInstanceServer>(socketPath_, reopenHandler_);
    if (!server_->listen()) {
        server_.reset();
    }
    return Role::primary;
}

bool SingleInstance::handOver() {
    // The first instance may still be starting: keep trying for a moment.
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath_));
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            const std::optional<uid_t> peer =
                localSocketPeerUser(static_cast<int>(socket.socketDescriptor()));
            if (peer != ::geteuid()) {
                log.error("the process answering on %{public}s runs as another user (uid %{public}s); not "
                          "handing it anything",
                          socketPath_, peer ? std::to_string(*peer) : std::string("unknown"));
                return false;
            }
            socket.write(reopenMessage);
            const bool written = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (!written) {
                log.error("another Wendlo is running but did not take the request on %{public}s",
                          socketPath_);
            }
            return written;
        }
        QThread::msleep(20);
    }
    log.error("another Wendlo is running but does not answer on %{public}s", socketPath_);
    return false;
}

} // namespace wendlo
