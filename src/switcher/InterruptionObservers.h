#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace wendlo {

// The system events that end whatever keyboard gesture is under way, because keys may go up unseen
// meanwhile or the person comes back to another situation: the machine going to sleep, the screens
// sleeping, a switch to another user's session, the screen locking. While started, each calls the
// handler with the notification's name as the reason. The notification handlers hold the observers
// weakly, and destroying them stops them, so the handler is never called after that. Main thread only.
class InterruptionObservers {
public:
    using Handler = std::function<void(std::string_view reason)>;

    InterruptionObservers(std::shared_ptr<Workspace> workspace,
                          std::shared_ptr<NotificationCenter> distributedNotificationCenter, Handler handler);
    ~InterruptionObservers();
    InterruptionObservers(const InterruptionObservers&) = delete;
    InterruptionObservers& operator=(const InterruptionObservers&) = delete;

    // Nothing when already started.
    void start();
    void stop();

private:
    void observe(NotificationCenter& center, std::string_view name,
                 std::vector<NotificationObservationToken>& tokens);

    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<NotificationCenter> distributedNotificationCenter_;
    Handler handler_;
    bool started_ = false;
    std::vector<NotificationObservationToken> workspaceTokens_;
    std::vector<NotificationObservationToken> distributedTokens_;
    std::shared_ptr<InterruptionObservers*> lifetime_ = std::make_shared<InterruptionObservers*>(this);
};

} // namespace wendlo
