/*
 * Accepts connections on a local socket, reads one short line from each and calls the matching
 * handler. `listen` sets up the socket and its notifier, which calls `acceptPending`; that checks
 * the peer's user and reads what has already arrived. A connection with an unfinished line moves
 * to `connections_`, where its own notifier and timer finish it through `close`. Everything is
 * driven by the Qt event loop without locks, so the handlers run inside these callbacks and hold
 * up other clients until they return.
 */
#include "app/shell/SingleInstanceServer.h"

#include "platform/Logging.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::lifecycle};
// Both the size of one read and the limit for text without a line break: 64 such bytes may still
// wait for more, 65 end the connection.
constexpr qint64 longestLine = 64;
constexpr std::string_view reopenLine = "reopen";
constexpr std::string_view gesturePrefix = "gesture ";

} // namespace

std::optional<SingleInstanceRequest> parseSingleInstanceRequest(std::string_view line) {
    if (line == reopenLine) {
        return SingleInstanceRequest{};
    }
    // `substr` cuts at the end of a short line, so "gesture" without its space simply fails to
    // match. After a match the second `substr` starts within the line or at its end, and an
    // unknown name falls through to nothing.
    if (line.substr(0, gesturePrefix.size()) == gesturePrefix) {
        if (const auto gesture = desktopGestureNamed(line.substr(gesturePrefix.size()))) {
            return SingleInstanceRequest{SingleInstanceRequest::Kind::gesture, *gesture};
        }
    }
    return std::nullopt;
}

std::string singleInstanceRequestLine(const SingleInstanceRequest& request) {
    if (request.kind == SingleInstanceRequest::Kind::reopen) {
        return std::string(reopenLine) + "\n";
    }
    return std::string(gesturePrefix) + std::string(desktopGestureName(request.gesture)) + "\n";
}

std::optional<uid_t> localSocketPeerUser(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // `credentials` starts zeroed, so without these checks a failed call would read as uid 0.
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

SingleInstanceServer::SingleInstanceServer(std::string socketPath, std::function<void()> reopen,
                                           std::function<void(DesktopGesture)> gesture)
    : socketPath_(std::move(socketPath)), reopen_(std::move(reopen)), gesture_(std::move(gesture)) {
    acceptRetry_.setSingleShot(true);
    acceptRetry_.setInterval(acceptRetryMilliseconds);
    // `notifier_` exists whenever this fires, since the timer is started only by `acceptPending`,
    // which needs a listening socket. If accepting fails again, the notifier is switched off and
    // the timer started once more.
    QObject::connect(&acceptRetry_, &QTimer::timeout, [this] {
        notifier_->setEnabled(true);
        acceptPending();
    });
}

SingleInstanceServer::~SingleInstanceServer() {
    // Closes the descriptors directly, because the member `close` erases from the map this loop
    // walks.
    for (const auto& [descriptor, connection] : connections_) {
        ::close(descriptor);
    }
    connections_.clear();
    notifier_.reset();
    // `listening_` is set only after a successful `listen`, so a server that failed to start
    // leaves the file at the path alone.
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
    // Only a socket is removed. Any other kind of file stays, and `bind` then fails because the
    // name is taken.
    if (::lstat(socketPath_.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
        ::unlink(socketPath_.c_str());
    }
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The mask belongs to the whole process, so it is put back right after `bind`, whether or not
    // that worked.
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
        // Most clients have said their line by now, and those that gave up have closed: either is
        // done with at once, so a crowd of finished clients costs nothing.
        QByteArray received;
        // Reading comes before the count, so with 32 connections waiting, a client whose line has
        // arrived is still served; only one that has yet to finish its line is turned away.
        if (readFrom(connection, received) || connections_.size() >= maximumConnections) {
            ::close(connection);
            continue;
        }
        wait(connection, std::move(received));
    }
}

// `received` outlives the call for a waiting connection, so a line may arrive in pieces: "reo"
// returns false, and a later "pen" with its line break completes it. Only the first line is
// performed, and bytes after it are dropped with the connection.
bool SingleInstanceServer::readFrom(int descriptor, QByteArray& received) {
    char chunk[longestLine];
    for (;;) {
        const ssize_t count = ::recv(descriptor, chunk, sizeof chunk, MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        if (count <= 0) {
            return true; // closed without a line, or broken
        }
        received.append(chunk, count);
        if (const qsizetype end = received.indexOf('\n'); end >= 0) {
            // The view points into `received`, so it holds only while that buffer is left
            // unchanged.
            perform(std::string_view(received.constData(), static_cast<std::size_t>(end)));
            return true;
        }
        if (received.size() > longestLine) {
            return true;
        }
    }
}

void SingleInstanceServer::perform(std::string_view line) {
    const std::optional<SingleInstanceRequest> request = parseSingleInstanceRequest(line);
    if (!request) {
        log.error("ignored a request on %{public}s that Wendlo does not know", socketPath_);
        return;
    }
    // A reopen without a handler is dropped silently, while a gesture without one is logged.
    if (request->kind == SingleInstanceRequest::Kind::reopen) {
        if (reopen_) {
            reopen_();
        }
        return;
    }
    if (gesture_) {
        gesture_(request->gesture);
        return;
    }
    log.error("the gesture %{public}s was handed over, but this desktop takes its keys itself; ignored",
              std::string(desktopGestureName(request->gesture)));
}

void SingleInstanceServer::wait(int descriptor, QByteArray received) {
    // This makes a fresh entry, since `close` erases the old one before the system can give the
    // same descriptor number out again.
    Connection& connection = connections_[descriptor];
    connection.received = std::move(received);
    connection.readable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    // The callbacks keep the descriptor number and look the entry up again, so one that has been
    // erased is simply not found.
    QObject::connect(connection.readable.get(), &QSocketNotifier::activated, [this, descriptor] {
        if (auto found = connections_.find(descriptor); found != connections_.end()) {
            if (readFrom(descriptor, found->second.received)) {
                close(descriptor);
            }
        }
    });
    // A client that connects and says nothing must not hold a descriptor for long.
    connection.idle = std::make_unique<QTimer>();
    connection.idle->setSingleShot(true);
    QObject::connect(connection.idle.get(), &QTimer::timeout, [this, descriptor] { close(descriptor); });
    // Started once and not renewed by partial data: a client sending one byte a second is still
    // cut off after 2000 ms.
    connection.idle->start(idleTimeoutMilliseconds);
}

void SingleInstanceServer::close(int descriptor) {
    auto found = connections_.find(descriptor);
    if (found == connections_.end()) {
        return;
    }
    // Either may be the one whose signal runs now: they go once it returns.
    found->second.readable->setEnabled(false);
    found->second.readable.release()->deleteLater();
    found->second.idle->stop();
    found->second.idle.release()->deleteLater();
    connections_.erase(found);
    ::close(descriptor);
}

} // namespace wendlo
