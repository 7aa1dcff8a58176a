/*
 * Turns two streams into one kind of event: Accessibility notifications, which reach
 * notificationCallback through an observer attached to a regular application, and workspace
 * notifications of activation, launch and termination. Both end in deliver, which hands a
 * WindowFocusEvent to the weakly held receiver. The map of observations by process is the shared
 * state: attachObserver adds an entry, detachObserver takes it out, and resolveProcess searches it
 * when an element cannot name its process. Nothing is subscribed until startObserving, and
 * stopObserving empties the map and the workspace tokens, so the pair can be called again.
 */
#include "windows/AccessibilityWindowFocusEventSource.h"

#include "platform/Logging.h"

#include <optional>

namespace wendlo {

namespace {

const Logger log{LogCategory::recencyTracking};

// Compares the notification's text with the six names subscribed to and gives nothing for another
// one, which the caller then drops. An activation event carries the process alone, without the
// element.
std::optional<WindowFocusEvent> eventFor(std::string_view notification,
                                         const AccessibilityWindowElement& element,
                                         ProcessIdentifier process) {
    if (notification == AccessibilityNotification::focusedWindowChanged) {
        return WindowFocusEvent::focusedWindowChanged(element, process);
    }
    if (notification == AccessibilityNotification::applicationActivated) {
        return WindowFocusEvent::applicationActivated(process);
    }
    if (notification == AccessibilityNotification::windowCreated) {
        return WindowFocusEvent::windowCreated(element, process);
    }
    if (notification == AccessibilityNotification::elementDestroyed) {
        return WindowFocusEvent::windowDestroyed(element, process);
    }
    if (notification == AccessibilityNotification::windowMiniaturized) {
        return WindowFocusEvent::windowMinimized(element, process);
    }
    if (notification == AccessibilityNotification::windowDeminiaturized) {
        return WindowFocusEvent::windowDeminimized(element, process);
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<AccessibilityWindowFocusEventSource> AccessibilityWindowFocusEventSource::make(
    std::shared_ptr<Accessibility> accessibility, std::shared_ptr<AccessibilityObservation> observation,
    std::shared_ptr<Workspace> workspace, std::shared_ptr<RunLoop> mainRunLoop) {
    // make_shared needs a public constructor, so the private key type is what keeps other code
    // from calling it. A source built outside a shared pointer would have an empty weak_from_this,
    // and its workspace handlers and retries would do nothing.
    return std::make_shared<AccessibilityWindowFocusEventSource>(ConstructionKey{}, std::move(accessibility),
                                                                 std::move(observation), std::move(workspace),
                                                                 std::move(mainRunLoop));
}

AccessibilityWindowFocusEventSource::AccessibilityWindowFocusEventSource(
    ConstructionKey, std::shared_ptr<Accessibility> accessibility,
    std::shared_ptr<AccessibilityObservation> observation, std::shared_ptr<Workspace> workspace,
    std::shared_ptr<RunLoop> mainRunLoop)
    : accessibility_(std::move(accessibility)), accessibilityObservation_(std::move(observation)),
      workspace_(std::move(workspace)), mainRunLoop_(std::move(mainRunLoop)) {}

// The callbacks carry a raw pointer to this object, so no source of ours may outlive it on the loop.
AccessibilityWindowFocusEventSource::~AccessibilityWindowFocusEventSource() {
    // After stopObserving both containers are empty and neither loop does anything. Notifications
    // are not removed one by one here: an observer whose source is off the loop makes no more
    // callbacks.
    for (const auto& entry : applicationObservationsByProcessIdentifier_) {
        if (entry.second.runLoopSource) {
            mainRunLoop_->removeSource(entry.second.runLoopSource, RunLoopMode::defaultMode);
        }
    }
    for (const NotificationObservationToken token : workspaceNotificationObservationTokens_) {
        workspace_->notificationCenter().removeObserver(token);
    }
}

void AccessibilityWindowFocusEventSource::startObserving() {
    if (isObserving_) {
        return;
    }
    isObserving_ = true;
    NotificationCenter& center = workspace_->notificationCenter();
    workspaceNotificationObservationTokens_.push_back(center.addObserver(
        WorkspaceNotification::didActivateApplication,
        workspaceHandler(&AccessibilityWindowFocusEventSource::handleApplicationActivated)));
    workspaceNotificationObservationTokens_.push_back(center.addObserver(
        WorkspaceNotification::didLaunchApplication,
        workspaceHandler(&AccessibilityWindowFocusEventSource::handleApplicationLaunched)));
    workspaceNotificationObservationTokens_.push_back(center.addObserver(
        WorkspaceNotification::didTerminateApplication,
        workspaceHandler(&AccessibilityWindowFocusEventSource::handleApplicationTerminated)));
    // The workspace handlers are in place before this walk, so an application launching around now
    // is caught by one or the other, and one met twice is attached once. Each gets a single
    // attempt here; a failed one is tried again when the application is next activated.
    for (const RunningApplication& application : workspace_->runningApplications()) {
        if (application.activationPolicy == ActivationPolicy::regular) {
            attachObserver(application.processIdentifier);
        }
    }
    log.debug("Started window focus observation; attached Accessibility observers to %ld applications",
              static_cast<long>(applicationObservationsByProcessIdentifier_.size()));
}

void AccessibilityWindowFocusEventSource::stopObserving() {
    if (!isObserving_) {
        return;
    }
    // Also ends retries already scheduled: each finds the flag false and returns, unless
    // observation was started again by then.
    isObserving_ = false;
    for (const NotificationObservationToken token : workspaceNotificationObservationTokens_) {
        workspace_->notificationCenter().removeObserver(token);
    }
    workspaceNotificationObservationTokens_.clear();
    // Walks a copy of the keys, since detachObserver erases from the map that holds them.
    for (const ProcessIdentifier process : attachedProcessIdentifiersForTesting()) {
        detachObserver(process);
    }
    log.debug("Stopped window focus observation");
}

std::vector<ProcessIdentifier>
AccessibilityWindowFocusEventSource::attachedProcessIdentifiersForTesting() const {
    std::vector<ProcessIdentifier> processes;
    for (const auto& entry : applicationObservationsByProcessIdentifier_) {
        processes.push_back(entry.first);
    }
    return processes;
}

// Answers true when the process has a recorded observation afterwards, whether made now or
// earlier, so repeated calls are harmless. A false answer leaves no entry in the map, which is
// what lets a later call try again.
bool AccessibilityWindowFocusEventSource::attachObserver(ProcessIdentifier process) {
    if (applicationObservationsByProcessIdentifier_.contains(process)) {
        return true;
    }
    AXObserver observer;
    const AXError created =
        accessibilityObservation_->createObserver(process, &notificationCallback, observer);
    if (created != AXError::success || !observer) {
        log.debug(
            "AXObserverCreate failed for process %d (AXError %d); using application-activation fallback",
            process, numericValue(created));
        return false;
    }
    const AXUIElement applicationElement =
        makeApplicationElement(*accessibility_, process, accessibilityMessagingTimeout);
    // One accepted notification is enough to count as attached. If four of the six succeed, the
    // process is recorded and the other two are not asked for again while it stays attached,
    // because the next call returns at the top.
    int acceptedCount = 0;
    for (const std::string_view notification : observedNotifications) {
        // The raw pointer comes back as the callback's context; it does not keep this object
        // alive, hence the clean-up in the destructor.
        const AXError added = accessibilityObservation_->addNotification(
            observer, applicationElement, notification, static_cast<void*>(this));
        if (added == AXError::success) {
            ++acceptedCount;
        } else {
            log.debug("AXObserverAddNotification(%s) failed for process %d (AXError %d)", notification,
                      process, numericValue(added));
        }
    }
    if (acceptedCount == 0) {
        log.debug("Process %d accepted no Accessibility notifications; using application-activation fallback",
                  process);
        return false;
    }
    std::shared_ptr<RunLoopSource> source = observer->runLoopSource();
    if (source) {
        mainRunLoop_->addSource(source, RunLoopMode::defaultMode);
    }
    applicationObservationsByProcessIdentifier_.emplace(
        process, ApplicationObservation{std::move(observer), applicationElement, std::move(source)});
    return true;
}

void AccessibilityWindowFocusEventSource::detachObserver(ProcessIdentifier process) {
    const auto entry = applicationObservationsByProcessIdentifier_.find(process);
    if (entry == applicationObservationsByProcessIdentifier_.end()) {
        return;
    }
    // Moved out before the erase, so the observer and element live on for the removals below. All
    // six names are removed, including any the application had refused.
    const ApplicationObservation observation = std::move(entry->second);
    applicationObservationsByProcessIdentifier_.erase(entry);
    for (const std::string_view notification : observedNotifications) {
        accessibilityObservation_->removeNotification(observation.accessibilityObserver,
                                                      observation.applicationElement, notification);
    }
    if (observation.runLoopSource) {
        mainRunLoop_->removeSource(observation.runLoopSource, RunLoopMode::defaultMode);
    }
}

// remainingAttempts counts the attempt about to be made. A launch passes 3: attempts run at once
// with 3, after 2 s with 2 and after 4 s with 1, and a failure then gives up because 1 is below 2.
void AccessibilityWindowFocusEventSource::attachObserverWithRetries(ProcessIdentifier process,
                                                                    int remainingAttempts) {
    if (!isObserving_ || attachObserver(process)) {
        return;
    }
    if (remainingAttempts < 2) {
        log.debug("Giving up Accessibility observer attachment for process %d; using application-activation "
                  "fallback",
                  process);
        return;
    }
    // Weak, so that a waiting retry does not prolong the source's life. An application that has
    // quit in the meantime ends the series without a log line.
    mainRunLoop_->dispatchAfter(attachmentRetryInterval,
                                [weakSource = weak_from_this(), process, remainingAttempts] {
                                    const auto source = weakSource.lock();
                                    if (!source || !source->workspace_->runningApplication(process)) {
                                        return;
                                    }
                                    source->attachObserverWithRetries(process, remainingAttempts - 1);
                                });
}

// Binds a member function to the form the notification centre calls. A strong pointer in the
// handler would keep the source alive for as long as the centre held it, and the destructor that
// removes the handler could not run.
NotificationCenter::Handler AccessibilityWindowFocusEventSource::workspaceHandler(
    void (AccessibilityWindowFocusEventSource::*handle)(const RunningApplication&)) {
    return [weakSource = weak_from_this(), handle](const Notification& notification) {
        const auto source = weakSource.lock();
        const auto* application =
            notification.userInfoValue<RunningApplication>(WorkspaceNotification::applicationKey);
        if (source && application) {
            ((*source).*handle)(*application);
        }
    };
}

// Attaching comes first and its result is ignored: the activation is delivered either way, and for
// applications that are not regular too. This is the fallback for a process whose notifications
// could not be subscribed.
void AccessibilityWindowFocusEventSource::handleApplicationActivated(const RunningApplication& application) {
    if (application.activationPolicy == ActivationPolicy::regular) {
        attachObserver(application.processIdentifier);
    }
    deliver(WindowFocusEvent::applicationActivated(application.processIdentifier));
}

void AccessibilityWindowFocusEventSource::handleApplicationLaunched(const RunningApplication& application) {
    if (application.activationPolicy == ActivationPolicy::regular) {
        attachObserverWithRetries(application.processIdentifier, launchAttachmentAttempts);
    }
}

void AccessibilityWindowFocusEventSource::handleApplicationTerminated(const RunningApplication& application) {
    // Takes the ended process's source off the loop and frees its identifier in the map, so that a
    // later process with the same number gets an observer of its own instead of being taken for
    // attached.
    detachObserver(application.processIdentifier);
    deliver(WindowFocusEvent::processTerminated(application.processIdentifier));
}

void AccessibilityWindowFocusEventSource::notificationCallback(AccessibilityObserver& observer,
                                                               const AXUIElement& element,
                                                               std::string_view notification, void* context) {
    if (!context) {
        return;
    }
    static_cast<AccessibilityWindowFocusEventSource*>(context)->handleAccessibilityNotification(
        observer, element, notification);
}

void AccessibilityWindowFocusEventSource::handleAccessibilityNotification(
    const AccessibilityObserver& observer, const AXUIElement& element, std::string_view notification) {
    const ProcessIdentifier process = resolveProcess(observer, element);
    // Zero stands for no process, and every event needs one, so the notification ends here.
    if (process == 0) {
        log.debug("Dropped Accessibility notification %s: no resolvable process identifier", notification);
        return;
    }
    const AccessibilityWindowElement windowElement(element);
    windowElement.underlyingElement().setMessagingTimeout(accessibilityMessagingTimeout);
    if (const auto event = eventFor(notification, windowElement, process)) {
        deliver(*event);
    }
}

// An element that cannot name its process still came through one of our observers, which can.
ProcessIdentifier AccessibilityWindowFocusEventSource::resolveProcess(const AccessibilityObserver& observer,
                                                                      const AXUIElement& element) const {
    ProcessIdentifier process = 0;
    if (accessibility_->processIdentifier(element, process) == AXError::success) {
        return process;
    }
    // Matches by the observer's address; this linear search is reached when the element itself
    // gave no answer.
    for (const auto& [candidate, observation] : applicationObservationsByProcessIdentifier_) {
        if (observation.accessibilityObserver.get() == &observer) {
            return candidate;
        }
    }
    return 0;
}

void AccessibilityWindowFocusEventSource::deliver(const WindowFocusEvent& event) const {
    if (const auto strongObserver = observer_.lock()) {
        strongObserver->handleWindowFocusEvent(event);
    }
}

} // namespace wendlo
