/*
 * Subscribes one handler to notifications from two centers and passes it the name that fired.
 * Starting fills one token list per center; stopping returns each token to the center that issued
 * it and empties both lists, so the pair can be repeated. The started flag guards both ends.
 */
#include "switcher/InterruptionObservers.h"

#include "platform/WeakTarget.h"

#include <array>

namespace wendlo {
namespace {

constexpr std::array<std::string_view, 3> workspaceInterruptionNames = {
    WorkspaceNotification::willSleep,
    WorkspaceNotification::screensDidSleep,
    WorkspaceNotification::sessionDidResignActive,
};

} // namespace

InterruptionObservers::InterruptionObservers(
    std::shared_ptr<Workspace> workspace, std::shared_ptr<NotificationCenter> distributedNotificationCenter,
    Handler handler)
    : workspace_(std::move(workspace)),
      distributedNotificationCenter_(std::move(distributedNotificationCenter)), handler_(std::move(handler)) {
}

InterruptionObservers::~InterruptionObservers() {
    // Both centers are shared and may outlive this object, so its registrations are withdrawn
    // here.
    stop();
}

void InterruptionObservers::start() {
    if (started_) {
        return;
    }
    started_ = true;
    for (const std::string_view name : workspaceInterruptionNames) {
        observe(workspace_->notificationCenter(), name, workspaceTokens_);
    }
    // The lock notification comes through the distributed center, so its token is kept apart from
    // the workspace ones for stop().
    observe(*distributedNotificationCenter_, screenIsLockedNotification, distributedTokens_);
}

// The names are constants that outlive every observation, so the handlers keep views of them.
void InterruptionObservers::observe(NotificationCenter& center, std::string_view name,
                                    std::vector<NotificationObservationToken>& tokens) {
    tokens.push_back(center.addObserver(
        name, weaklyBound(lifetime_, [name](InterruptionObservers* self, const Notification&) {
            self->handler_(name);
        })));
}

void InterruptionObservers::stop() {
    if (!started_) {
        return;
    }
    started_ = false;
    NotificationCenter& workspaceCenter = workspace_->notificationCenter();
    for (const NotificationObservationToken token : workspaceTokens_) {
        workspaceCenter.removeObserver(token);
    }
    for (const NotificationObservationToken token : distributedTokens_) {
        distributedNotificationCenter_->removeObserver(token);
    }
    // Tokens left here would be removed a second time by the stop that follows the next start.
    workspaceTokens_.clear();
    distributedTokens_.clear();
}

} // namespace wendlo
