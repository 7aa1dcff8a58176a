/*
 * Decides whether this process is the running instance or passes a request to the one that is.
 * `claim` tries the lock: the winner starts a server on the socket, and a loser connects to that
 * socket and sends the reopen line. The gesture functions skip the lock and only act as clients,
 * on the same socket path. Both client paths check the peer's user before they write anything, and
 * neither reads a reply.
 */
#include "app/shell/SingleInstance.h"

#include "app/shell/PrivateRuntimeFolder.h"
#include "platform/Logging.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace wendlo {
namespace {

const Logger log{LogCategory::lifecycle};
// The leading slash lets this be appended straight to the folder; the lock file is the resulting
// path plus ".lock".
constexpr const char* socketFileName = "/tech.quillon.wendlo.socket";

} // namespace

std::optional<std::string> SingleInstance::defaultSocketPath() {
    const Expected<std::string> folder = locatePrivateRuntimeFolder();
    if (!folder) {
        log.error("%{public}s, so it cannot hold the single-instance lock; running without one",
                  folder.failure().message());
        return std::nullopt;
    }
    return *folder + socketFileName;
}

SingleInstance::SingleInstance(std::string socketPath) : socketPath_(std::move(socketPath)) {
    if (!socketPath_.empty()) {
        lock_ = std::make_unique<QLockFile>(QString::fromStdString(socketPath_ + ".lock"));
        lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    }
}

void SingleInstance::setReopenHandler(std::function<void()> handler) {
    reopenHandler_ = std::move(handler);
    // The server keeps its own handler, so one set after `claim` has to be passed on; one set
    // earlier reaches it through its constructor.
    if (server_) {
        server_->setReopenHandler(reopenHandler_);
    }
}

void SingleInstance::setGestureHandler(std::function<void(DesktopGesture)> handler) {
    gestureHandler_ = std::move(handler);
    if (server_) {
        server_->setGestureHandler(gestureHandler_);
    }
}

SingleInstance::Role SingleInstance::claim() {
    if (!lock_) {
        return Role::primary;
    }
    if (!lock_->tryLock(0)) {
        // This error means another process holds the lock. Any other means the lock file itself
        // could not be used, and the program then runs as primary without a server.
        if (lock_->error() == QLockFile::LockFailedError) {
            return handOver() ? Role::handedOver : Role::unavailable;
        }
        log.error("cannot take the single-instance lock %{public}s; running without it",
                  socketPath_ + ".lock");
        return Role::primary;
    }
    // Only the lock holder may get here, because `listen` removes a socket already at the path. If
    // listening fails, the lock stays held, so a later instance finds nobody to talk to and ends
    // as `unavailable`. On destruction `server_` goes before `lock_`, being declared after it, so
    // the socket file is removed while the lock is still held.
    server_ = std::make_unique<SingleInstanceServer>(socketPath_, reopenHandler_, gestureHandler_);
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
        // The deadline can run out between the loop's check and this call, so the wait is at least
        // 1 ms.
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            const std::optional<uid_t> peer =
                localSocketPeerUser(static_cast<int>(socket.socketDescriptor()));
            // An unknown peer is an empty optional, which is unequal to every uid, so it is
            // refused as well.
            if (peer != ::geteuid()) {
                log.error("the process answering on %{public}s runs as another user (uid %{public}s); not "
                          "handing it anything",
                          socketPath_, peer ? std::to_string(*peer) : std::string("unknown"));
                return false;
            }
            socket.write(singleInstanceRequestLine({}).c_str());
            // `write` may only buffer the line and this function runs no event loop, so the wait
            // is what sends it.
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

Expected<void> handGestureToRunningInstance(const std::string& socketPath, DesktopGesture gesture) {
    // Plain sockets, no event loop: a compositor runs this for every Alt+Tab, and the program's
    // panel waits for it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Where `sun_path` has 108 bytes, as on Linux, 107 characters fit and 108 do not: the last
    // byte is for the closing null.
    if (socketPath.size() >= sizeof address.sun_path) {
        return Failure("cannot reach Wendlo on " + socketPath + ": the path is too long");
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return Failure("cannot reach Wendlo: " + std::string(std::strerror(errno)));
    }
    // Failures from here on go through this, so the descriptor is closed on each of them. The
    // message is built before the call, so `errno` is read before closing can change it.
    const auto failed = [descriptor](std::string problem) {
        ::close(descriptor);
        return Expected<void>(Failure(std::move(problem)));
    };
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Either there is no socket file, or there is one with no listener behind it.
        if (errno == ENOENT || errno == ECONNREFUSED) {
            return failed("Wendlo is not running (nothing answers on " + socketPath +
                          "); start wendlo first, then the gesture works");
        }
        return failed("cannot reach Wendlo on " + socketPath + ": " + std::strerror(errno));
    }
    const std::optional<uid_t> peer = localSocketPeerUser(descriptor);
    if (peer != ::geteuid()) {
        return failed("the process answering on " + socketPath + " runs as another user (uid " +
                      (peer ? std::to_string(*peer) : std::string("unknown")) + "); not handing it anything");
    }
    const std::string line = singleInstanceRequestLine({SingleInstanceRequest::Kind::gesture, gesture});
    std::size_t sent = 0;
    while (sent < line.size()) {
        // `MSG_NOSIGNAL` makes a vanished peer an error here instead of a SIGPIPE that would end
        // the process. One call may take only part of the line, so the loop goes on from `sent`.
        const ssize_t count = ::send(descriptor, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return failed("Wendlo did not take the gesture on " + socketPath + ": " + std::strerror(errno));
        }
        sent += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    return {};
}

Expected<void> handGestureToRunningInstance(DesktopGesture gesture) {
    const Expected<std::string> folder = locatePrivateRuntimeFolder();
    if (!folder) {
        return Failure(folder.failure().message() + ", so no Wendlo can be reached there");
    }
    return handGestureToRunningInstance(*folder + socketFileName, gesture);
}

} // namespace wendlo
