#include "app/shell/SingleInstanceServer.h"

#include "platform/Logging.h"

#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::lifecycle};
constexpr const char* reopenMessage = "reopen\n";
constexpr qint64 longestLine = 64;

} // namespace

std::optional<uid_t> localSocketPeerUser(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

SingleInstanceServer::SingleInstanceServer(std::string socketPath, std::function<void()> reopen)
    : socketPath_(std::move(socketPath)), reopen_(std::move(reopen)),
      connections_(std::make_unique<QObject>()) {
    acceptRetry_.setSingleShot(true);
    acceptRetry_.setInterval(acceptRetryMilliseconds);
    QObject::connect(&acceptRetry_, &QTimer::timeout, [this] {
        notifier_->setEnabled(true);
        acceptPending();
    });
}

SingleInstanceServer::~SingleInstanceServer() {
    connections_.reset(); // before the counter they update
    notifier_.reset();
    if (listening_ >= 0) {
        ::close(listening_);
        ::unlink(socketPath_.c_str());
    }
}

bool SingleInstanceServer::listen() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof address.sun_path) {
        log.error("cannot listen for other instances on %{public}s: the path is too long", socketPath_);
        return false;
    }
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    struct stat status {};
    if (::lstat(socketPath_.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
        ::unlink(socketPath_.c_str());
    }
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t previousMask = ::umask(0077); // the socket file is made by bind, with the mask's mode
    const bool bound = listening_ >= 0 &&
                       ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previousMask);
    if (!bound || ::listen(listening_, SOMAXCONN) != 0) {
        log.error("cannot listen for other instances on %{public}s: %{public}s", socketPath_,
                  std::strerror(errno));
        if (listening_ >= 0) {
            ::close(listening_);
            listening_ = -1;
        }
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listening_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { acceptPending(); });
    return true;
}

void SingleInstanceServer::acceptPending() {
    for (;;) {
        const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            }
            // Out of descriptors or memory: the pending connection stays queued, and would wake the loop
            // at once, so wait a little. The socket keeps listening either way.
            if (!std::exchange(exhaustionLogged_, true)) {
                log.error("cannot accept a connection from another instance: %{public}s; retrying",
                          std::strerror(errno));
            }
            notifier_->setEnabled(false);
            acceptRetry_.start();
            return;
        }
        exhaustionLogged_ = false;
        const std::optional<uid_t> peer = localSocketPeerUser(connection);
        if (peer != ::geteuid()) {
            log.error("refused a connection on %{public}s from another user (uid %{public}s)", socketPath_,
                      peer ? std::to_string(*peer) : std::string("unknown"));
            ::close(connection);
            continue;
        }
        if (openConnections_ >= maximumConnections) {
            ::close(connection);
            continue;
        }
        adopt(connection);
    }
}

void SingleInstanceServer::adopt(int descriptor) {
    auto* connection = new QLocalSocket(connections_.get());
    if (!connection->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete connection;
        return;
    }
    ++openConnections_;
    QObject::connect(connection, &QObject::destroyed, [this] { --openConnections_; });
    QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    // A client that connects and says nothing must not hold a descriptor for long.
    QTimer::singleShot(idleTimeoutMilliseconds, connection, [connection] {
        connection->abort();
        connection->deleteLater();
    });
    QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection] {
        if (!connection->canReadLine()) {
            if (connection->bytesAvailable() > longestLine) {
                connection->abort();
            }
            return;
        }
        const QByteArray line = connection->readLine(longestLine);
        connection->disconnectFromServer();
        if (line == reopenMessage && reopen_) {
            reopen_();
        }
    });
}

} // namespace wendlo
