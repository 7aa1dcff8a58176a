#pragma once

#include "app/shell/SingleInstanceServer.h"
#include "platform/Expected.h"

#include <QLockFile>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wendlo {

// Keeps one Wendlo running per user session. The first instance holds a lock file and listens on a
// local socket, both in a folder only its user can reach; a later one finds the lock taken, sends
// "reopen" to the first and should then exit. Either end hands nothing over unless the process at
// the other end runs as the same user.
class SingleInstance {
public:
    enum class Role { primary, handedOver, unavailable };

    // "tech.quillon.wendlo.socket" in the private runtime folder (see PrivateRuntimeFolder.h); nothing
    // when that folder is not private, and the reason logged.
    static std::optional<std::string> defaultSocketPath();

    // An empty path runs without the check: this process is always primary.
    explicit SingleInstance(std::string socketPath);

    // Decides this process's role; the primary listens from then on. `unavailable` (another instance
    // holds the lock but cannot be handed the request) is logged with the reason.
    Role claim();
    // Called on the main thread each time another instance asks this one to reopen.
    void setReopenHandler(std::function<void()> handler);
    // Called on the main thread for each gesture `wendlo --gesture` hands over.
    void setGestureHandler(std::function<void(DesktopGesture)> handler);

private:
    bool handOver();

    std::string socketPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<SingleInstanceServer> server_;
    std::function<void()> reopenHandler_;
    std::function<void(DesktopGesture)> gestureHandler_;
};

// `wendlo --gesture NAME`: hands the gesture to the Wendlo listening on `socketPath` and returns at
// once, without waiting for it to act. A failure says what went wrong, in words for standard error:
// nothing listens there (no Wendlo runs), or the process that does runs as another user.
Expected<void> handGestureToRunningInstance(const std::string& socketPath, DesktopGesture gesture);
// The same on the program's own socket, in the private runtime folder.
Expected<void> handGestureToRunningInstance(DesktopGesture gesture);

} // namespace wendlo
