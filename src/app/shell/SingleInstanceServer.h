#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace wendlo {

// The user of the process at the other end of a connected local socket (SO_PEERCRED), or nothing when
// the system does not say.
std::optional<uid_t> localSocketPeerUser(int socket);

// Listens on a local socket for the line "reopen" from later instances of the program. Only
// connections from this user count; each has `idleTimeout` to say its line, at most
// `maximumConnections` are open at once, and when the process runs out of descriptors the socket keeps
// listening and accepting resumes after `acceptRetryDelay`, so that no client can take the socket away.
class SingleInstanceServer {
public:
    static constexpr int idleTimeoutMilliseconds = 2000;
    static constexpr int acceptRetryMilliseconds = 500;
    static constexpr int maximumConnections = 32;

    // `reopen` runs on the main thread for each request.
    SingleInstanceServer(std::string socketPath, std::function<void()> reopen);
    ~SingleInstanceServer();
    SingleInstanceServer(const SingleInstanceServer&) = delete;
    SingleInstanceServer& operator=(const SingleInstanceServer&) = delete;

    // Replaces whatever socket is at the path (the caller holds the lock, so it was left by a process
    // that died) and listens, readable and writable by this user only. False, logged, when it cannot.
    bool listen();

    void setReopenHandler(std::function<void()> reopen) { reopen_ = std::move(reopen); }

private:
    void acceptPending();
    void adopt(int connection);

    std::string socketPath_;
    std::function<void()> reopen_;
    int listening_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer acceptRetry_;
    std::unique_ptr<QObject> connections_; // parent of the open connections
    int openConnections_ = 0;
    bool exhaustionLogged_ = false;
};

} // namespace wendlo
