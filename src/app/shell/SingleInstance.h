#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <functional>
#include <memory>
#include <string>

namespace wendlo {

// Keeps one Wendlo running per user session. The first instance holds a lock file and listens on a
// local socket readable only by its user; a later one finds the lock taken, sends "reopen" to the
// first and should then exit.
class SingleInstance {
public:
    enum class Role { primary, handedOver, unavailable };

    // $XDG_RUNTIME_DIR/tech.quillon.wendlo.socket, or a per-user name in the temporary folder.
    static std::string defaultSocketPath();

    explicit SingleInstance(std::string socketPath = defaultSocketPath());
    ~SingleInstance();

    // Decides this process's role; the primary listens from then on.
    Role claim();
    // Called on the main thread each time another instance asks this one to reopen.
    void setReopenHandler(std::function<void()> handler) { reopenHandler_ = std::move(handler); }

private:
    bool handOver();

    std::string socketPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> reopenHandler_;
};

} // namespace wendlo
