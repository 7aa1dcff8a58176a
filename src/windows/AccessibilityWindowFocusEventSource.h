#pragma once

#include "platform/Accessibility.h"
#include "platform/AccessibilityObservation.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherCore.h"

#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace wendlo {

// The Accessibility observation of one application: the observer, the application element its
// notifications were added on, and the observer's source on the main run loop.
struct ApplicationObservation {
    AXObserver accessibilityObserver;
    AXUIElement applicationElement;
    std::shared_ptr<RunLoopSource> runLoopSource;
};

// Turns what Accessibility observers of every regular application and the workspace report into
// `WindowFocusEvent`s for its observer. An application whose notifications cannot be subscribed is
// still covered by the workspace's activation notifications (the application-activation fallback),
// and is attempted again on each of its activations; a launched one gets three attempts 2 s apart.
//
// Main thread only. Accessibility sources run in the default run-loop mode only, so notifications wait
// while the loop runs in another mode. The observer is held weakly: events are dropped while it is
// absent. Workspace handlers and retries hold the source weakly, so it must be owned by a shared
// pointer (`make`). Destroying it takes its Accessibility sources off the run loop.
class AccessibilityWindowFocusEventSource final
    : public WindowFocusEventSource,
      public std::enable_shared_from_this<AccessibilityWindowFocusEventSource> {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr std::array<std::string_view, 6> observedNotifications{
        AccessibilityNotification::focusedWindowChanged, AccessibilityNotification::applicationActivated,
        AccessibilityNotification::windowCreated,        AccessibilityNotification::elementDestroyed,
        AccessibilityNotification::windowMiniaturized,   AccessibilityNotification::windowDeminiaturized,
    };
    static constexpr double attachmentRetryInterval = 2.0;
    static constexpr int launchAttachmentAttempts = 3;

    static std::shared_ptr<AccessibilityWindowFocusEventSource>
    make(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<AccessibilityObservation> observation,
         std::shared_ptr<Workspace> workspace, std::shared_ptr<RunLoop> mainRunLoop);

    AccessibilityWindowFocusEventSource(ConstructionKey, std::shared_ptr<Accessibility> accessibility,
                                        std::shared_ptr<AccessibilityObservation> observation,
                                        std::shared_ptr<Workspace> workspace,
                                        std::shared_ptr<RunLoop> mainRunLoop);
    ~AccessibilityWindowFocusEventSource() override;
    AccessibilityWindowFocusEventSource(const AccessibilityWindowFocusEventSource&) = delete;
    AccessibilityWindowFocusEventSource& operator=(const AccessibilityWindowFocusEventSource&) = delete;

    std::weak_ptr<WindowFocusEventObserving> observer() const override { return observer_; }
    void setObserver(std::weak_ptr<WindowFocusEventObserving> observer) override {
        observer_ = std::move(observer);
    }
    void startObserving() override;
    void stopObserving() override;

    bool isObserving() const { return isObserving_; }
    // For tests: the processes with a working Accessibility observer, in ascending order.
    std::vector<ProcessIdentifier> attachedProcessIdentifiersForTesting() const;

private:
    static void notificationCallback(AccessibilityObserver& observer, const AXUIElement& element,
                                     std::string_view notification, void* context);
    void handleAccessibilityNotification(const AccessibilityObserver& observer, const AXUIElement& element,
                                         std::string_view notification);
    ProcessIdentifier resolveProcess(const AccessibilityObserver& observer, const AXUIElement& element) const;

    bool attachObserver(ProcessIdentifier process);
    void detachObserver(ProcessIdentifier process);
    void attachObserverWithRetries(ProcessIdentifier process, int remainingAttempts);

    NotificationCenter::Handler
    workspaceHandler(void (AccessibilityWindowFocusEventSource::*handle)(const RunningApplication&));
    void handleApplicationActivated(const RunningApplication& application);
    void handleApplicationLaunched(const RunningApplication& application);
    void handleApplicationTerminated(const RunningApplication& application);

    void deliver(const WindowFocusEvent& event) const;

    std::shared_ptr<Accessibility> accessibility_;
    std::shared_ptr<AccessibilityObservation> accessibilityObservation_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<RunLoop> mainRunLoop_;

    std::weak_ptr<WindowFocusEventObserving> observer_;
    bool isObserving_ = false;
    std::vector<NotificationObservationToken> workspaceNotificationObservationTokens_;
    std::map<ProcessIdentifier, ApplicationObservation> applicationObservationsByProcessIdentifier_;
};

} // namespace wendlo
