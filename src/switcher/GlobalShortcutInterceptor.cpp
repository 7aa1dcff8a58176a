#include "switcher/GlobalShortcutInterceptor.h"

namespace wendlo {

GlobalShortcutInterceptor::GlobalShortcutInterceptor(
    std::shared_ptr<SwitcherSessionDriving> sessionDriver,
    std::shared_ptr<LauncherSessionDriving> launcherSessionDriver,
    std::shared_ptr<PreferencesProviding> preferencesProvider, std::shared_ptr<EventTapSystem> eventTaps,
    std::shared_ptr<RunLoop> mainRunLoop, std::shared_ptr<Workspace> workspace,
    std::shared_ptr<NotificationCenter> distributedNotificationCenter)
    : eventTaps_(std::move(eventTaps)), mainRunLoop_(std::move(mainRunLoop)),
      gestures_(std::move(sessionDriver), std::move(launcherSessionDriver), std::move(preferencesProvider),
                eventTaps_),
      installation_(eventTaps_, mainRunLoop_),
      interruptionObservers_(std::move(workspace), std::move(distributedNotificationCenter),
                             [this](std::string_view reason) { resetInteractionState(reason); }) {}

bool GlobalShortcutInterceptor::installEventTap() {
    if (!installation_.install(&tapCallback, this)) {
        return false;
    }
    interruptionObservers_.start();
    return true;
}

void GlobalShortcutInterceptor::removeEventTap() {
    if (!installation_.isInstalled()) {
        return;
    }
    interruptionObservers_.stop();
    installation_.remove();
    gestures_.endInteraction();
    log_.info("event tap removed");
}

Event* GlobalShortcutInterceptor::tapCallback(EventTapProxy, EventType type, Event* event, void* userInfo) {
    if (!userInfo) {
        return event;
    }
    auto* interceptor = static_cast<GlobalShortcutInterceptor*>(userInfo);
    // Returning null from the callback drops the event; returning the event lets it travel on.
    return interceptor->handleTapEvent(type, event) ? nullptr : event;
}

bool GlobalShortcutInterceptor::handleTapEvent(EventType type, const Event* event) {
    switch (type) {
    case EventTypeCode::tapDisabledByTimeout:
    case EventTypeCode::tapDisabledByUserInput:
        installation_.reEnableAfterDisable(type);
        gestures_.tapWasDisabled(eventTaps_->sourceFlagsState(EventSourceState::combinedSessionState));
        return false;
    case EventTypeCode::keyDown:
        return event && keyDownIsSwallowed(*event);
    case EventTypeCode::keyUp:
        return event && keyFates_.keyUpIsSwallowed(keyCode(*event));
    case EventTypeCode::flagsChanged:
        if (event) {
            gestures_.modifiersChanged(eventTaps_->flags(*event));
        }
        return false;
    default:
        return false;
    }
}

bool GlobalShortcutInterceptor::keyDownIsSwallowed(const Event& event) {
    GestureRouter::KeyDown keyDown{
        .keyCode = keyCode(event),
        .flags = eventTaps_->flags(event),
        .isAutorepeat = eventTaps_->integerValueField(event, EventField::keyboardEventAutorepeat) != 0,
    };
    if (keyDown.isAutorepeat) {
        keyDown.keyDownWasSwallowed = keyFates_.keyDownWasSwallowed(keyDown.keyCode);
        return gestures_.keyDownIsSwallowed(keyDown, event);
    }
    // A fresh key-down: its answer counts only when it comes before the system stops waiting.
    keyFates_.keyPressedAfresh(keyDown.keyCode);
    const Date start = mainRunLoop_->now();
    const bool swallowed = gestures_.keyDownIsSwallowed(keyDown, event);
    if (swallowed) {
        keyFates_.keyDownSwallowed(keyDown.keyCode, mainRunLoop_->now().secondsSince(start));
    }
    return swallowed;
}

} // namespace wendlo
