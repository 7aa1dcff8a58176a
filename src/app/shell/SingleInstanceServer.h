#pragma once

#include "app/shell/DesktopGesture.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

namespace wendlo {

// The user of the process at the other end of a connected local socket (SO_PEERCRED), or nothing when
// the system does not say.
std::optional<uid_t> localSocketPeerUser(int socket);

// What another instance asks of the running one, one line each: "reopen" (a second start) or
// "gesture NAME" (`wendlo --gesture NAME`, which a compositor runs for Alt+Tab and the others).
struct SingleInstanceRequest {
    enum class Kind { reopen, gesture };
    Kind kind = Kind::reopen;
    DesktopGesture gesture = DesktopGesture::switchWindows;
    friend bool operator==(const SingleInstanceRequest&, const SingleInstanceRequest&) = default;
};

// The request a line (without its line break) says; nothing for any other line.
std::optional<SingleInstanceRequest> parseSingleInstanceRequest(std::string_view line);
// The line, with its line break, that says `request`.
std::string singleInstanceRequestLine(const SingleInstanceRequest& request);

// Listens on a local socket for the requests of later instances of the program. Only
// connections from this user count; each has `idleTimeoutMilliseconds` to say its line, at most
// `maximumConnections` are open at once, and when the process runs out of descriptors the socket keeps
// listening and accepting resumes after `acceptRetryMilliseconds`, so that no client can take the socket
// away.
class SingleInstanceServer {
public:
    static constexpr int idleTimeoutMilliseconds = 2000;
    static constexpr int acceptRetryMilliseconds = 500;
    static constexpr int maximumConnections = 32;

    // `reopen` runs on the main thread for each reopen request, `gesture` for each gesture.
    SingleInstanceServer(std::string socketPath, std::function<void()> reopen,
                         std::function<void(DesktopGesture)> gesture = {});
    ~SingleInstanceServer();
    SingleInstanceServer(const SingleInstanceServer&) = delete;
    SingleInstanceServer& operator=(const SingleInstanceServer&) = delete;

    // Replaces whatever socket is at the path (the caller holds the lock, so it was left by a process
    // that died) and listens, readable and writable by this user only. False, logged, when it cannot.
    bool listen();

    void setReopenHandler(std::function<void()> reopen) { reopen_ = std::move(reopen); }
    void setGestureHandler(std::function<void(DesktopGesture)> gesture) { gesture_ = std::move(gesture); }

private:
    // A connection that has not said its line yet.
    struct Connection {
        QByteArray received;
        std::unique_ptr<QSocketNotifier> readable;
        std::unique_ptr<QTimer> idle;
    };

    void acceptPending();
    // Reads what `descriptor` has sent; true once it is done with (its line said, closed, or too long).
    bool readFrom(int descriptor, QByteArray& received);
    void wait(int descriptor, QByteArray received);
    void close(int descriptor);
    void perform(std::string_view line);

    std::string socketPath_;
    std::function<void()> reopen_;
    std::function<void(DesktopGesture)> gesture_;
    int listening_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer acceptRetry_;
    std::unordered_map<int, Connection> connections_;
    bool exhaustionLogged_ = false;
};

} // namespace wendlo
