#include "switcher/GlobalShortcutInterceptor.h"

#include "platform/WeakTarget.h"
#include "switcher/LauncherKeyMap.h"
#include "switcher/TypedText.h"

#include <array>

namespace wendlo {
namespace {

static_assert(EventFlag::shift == EventFlagMask::shift && EventFlag::control == EventFlagMask::control &&
              EventFlag::alternate == EventFlagMask::alternate &&
              EventFlag::command == EventFlagMask::command);

constexpr EventMask eventsOfInterest = eventMaskBit(EventTypeCode::keyDown) |
                                       eventMaskBit(EventTypeCode::keyUp) |
                                       eventMaskBit(EventTypeCode::flagsChanged);
static_assert(eventsOfInterest == 0x1C00);

constexpr std::array<std::string_view, 3> workspaceInterruptionNames = {
    WorkspaceNotification::willSleep,
    WorkspaceNotification::screensDidSleep,
    WorkspaceNotification::sessionDidResignActive,
};

bool holdsCommandOrControl(EventFlags flags) {
    return (flags & (EventFlag::command | EventFlag::control)) != 0;
}

} // namespace

GlobalShortcutInterceptor::GlobalShortcutInterceptor(
    std::shared_ptr<SwitcherSessionDriving> sessionDriver,
    std::shared_ptr<LauncherSessionDriving> launcherSessionDriver,
    std::shared_ptr<PreferencesProviding> preferencesProvider, std::shared_ptr<EventTapSystem> eventTaps,
    std::shared_ptr<RunLoop> mainRunLoop, std::shared_ptr<Workspace> workspace,
    std::shared_ptr<NotificationCenter> distributedNotificationCenter)
    : sessionDriver_(std::move(sessionDriver)), launcherSessionDriver_(std::move(launcherSessionDriver)),
      preferencesProvider_(std::move(preferencesProvider)), eventTaps_(std::move(eventTaps)),
      mainRunLoop_(std::move(mainRunLoop)), workspace_(std::move(workspace)),
      distributedNotificationCenter_(std::move(distributedNotificationCenter)) {}

GlobalShortcutInterceptor::~GlobalShortcutInterceptor() {
    if (eventTap_) {
        removeInterruptionObservers();
        tearDownTap();
    }
}

bool GlobalShortcutInterceptor::installEventTap() {
    if (eventTap_) {
        return true;
    }
    const std::optional<EventTapHandle> tap =
        eventTaps_->createTap(EventTapLocation::hidEventTap, EventTapPlacement::headInsertEventTap,
                              EventTapOptions::defaultTap, eventsOfInterest, &tapCallback, this);
    if (!tap) {
        log_.error("event tap creation failed; accessibility trust is likely missing");
        return false;
    }
    std::shared_ptr<RunLoopSource> source = eventTaps_->createRunLoopSource(*tap, 0);
    if (!source) {
        log_.error("event tap run-loop source creation failed");
        eventTaps_->invalidateTap(*tap);
        return false;
    }
    eventTap_ = tap;
    eventTapRunLoopSource_ = std::move(source);
    mainRunLoop_->addSource(eventTapRunLoopSource_, RunLoopMode::commonModes);
    eventTaps_->enableTap(*tap, true);
    installInterruptionObservers();
    log_.info("event tap created and enabled");
    return true;
}

void GlobalShortcutInterceptor::removeEventTap() {
    if (!eventTap_) {
        return;
    }
    removeInterruptionObservers();
    tearDownTap();
    clearInteraction();
    sessionDriver_->cancelSession();
    endLauncherIfOpen();
    log_.info("event tap removed");
}

void GlobalShortcutInterceptor::tearDownTap() {
    eventTaps_->enableTap(*eventTap_, false);
    if (eventTapRunLoopSource_) {
        mainRunLoop_->removeSource(eventTapRunLoopSource_, RunLoopMode::commonModes);
    }
    eventTaps_->invalidateTap(*eventTap_);
    eventTap_.reset();
    eventTapRunLoopSource_.reset();
}

void GlobalShortcutInterceptor::resetInteractionState(std::string_view reason) {
    sessionDriver_->cancelSession();
    endLauncherIfOpen();
    clearInteraction();
    log_.info("interaction state reset (%{public}s)", reason);
}

// The fates of the keys still down are kept: their key-ups and repeats arrive after the reset, and
// the application must see them exactly as it saw their key-downs.
void GlobalShortcutInterceptor::clearInteraction() {
    interactionStateMachine_.handle(SwitcherInteractionEvent::interactionReset());
    holdModifier_.reset();
}

void GlobalShortcutInterceptor::endLauncherIfOpen() {
    if (launcherSessionDriver_->isLauncherSessionActive()) {
        launcherSessionDriver_->endLauncherSession();
    }
}

Event* GlobalShortcutInterceptor::tapCallback(EventTapProxy, EventType type, Event* event, void* userInfo) {
    if (!userInfo) {
        return event;
    }
    auto* interceptor = static_cast<GlobalShortcutInterceptor*>(userInfo);
    return interceptor->handleTapEvent(type, event) ? nullptr : event;
}

bool GlobalShortcutInterceptor::handleTapEvent(EventType type, const Event* event) {
    switch (type) {
    case EventTypeCode::tapDisabledByTimeout:
    case EventTypeCode::tapDisabledByUserInput:
        handleTapDisabled(type);
        return false;
    case EventTypeCode::keyDown:
        return event && handleKeyDown(*event);
    case EventTypeCode::keyUp:
        return event && handleKeyUp(*event);
    case EventTypeCode::flagsChanged:
        if (event) {
            handleFlagsChanged(*event);
        }
        return false;
    default:
        return false;
    }
}

// A key whose key-down reached the application passes whatever happened since; one whose key-down
// was swallowed stays swallowed. A key-up the tap never saw the key-down of passes.
bool GlobalShortcutInterceptor::handleKeyUp(const Event& event) {
    const std::int64_t keyCode = eventTaps_->integerValueField(event, EventField::keyboardEventKeycode);
    return keyCodesWithConsumedKeyDown_.erase(keyCode) > 0;
}

EventFlags GlobalShortcutInterceptor::holdModifierMask() const {
    return eventFlagMask(preferencesProvider_->preferences().shortcutConfiguration.holdModifier);
}

void GlobalShortcutInterceptor::observeHoldModifier(EventFlags mask, bool isPressed) {
    const bool changed = !holdModifierStateIsKnown(mask) || holdModifier_->isPressed != isPressed;
    holdModifier_ = HoldModifierObservation{mask, isPressed};
    if (!changed) {
        return;
    }
    const SwitcherInteractionOutput output =
        interactionStateMachine_.handle(isPressed ? SwitcherInteractionEvent::holdModifierPressed()
                                                  : SwitcherInteractionEvent::holdModifierReleased());
    perform(output.action);
}

void GlobalShortcutInterceptor::handleFlagsChanged(const Event& event) {
    const EventFlags mask = holdModifierMask();
    observeHoldModifier(mask, (eventTaps_->flags(event) & mask) != 0);
}

// While the tap was off, keys may have gone up and down unseen. The fates of the swallowed and
// delivered key-downs are kept, so that the key-ups still to come match them; a fate left over from a
// key-up that went by unseen is dropped at that key's next fresh key-down.
void GlobalShortcutInterceptor::handleTapDisabled(EventType type) {
    if (eventTap_) {
        eventTaps_->enableTap(*eventTap_, true);
        log_.error("event tap disabled (type %{public}u); re-enabled", static_cast<std::uint32_t>(type));
    }
    const EventFlags mask = holdModifierMask();
    const bool isPressed = (eventTaps_->sourceFlagsState(EventSourceState::combinedSessionState) & mask) != 0;
    if (holdModifierIsPressed() && !isPressed) {
        resetInteractionState("hold modifier released while tap was disabled");
        return;
    }
    observeHoldModifier(mask, isPressed);
}

bool GlobalShortcutInterceptor::handleKeyDown(const Event& event) {
    const std::int64_t keyCode = eventTaps_->integerValueField(event, EventField::keyboardEventKeycode);
    const bool isAutorepeat = eventTaps_->integerValueField(event, EventField::keyboardEventAutorepeat) != 0;
    const EventFlags flags = eventTaps_->flags(event);
    if (isAutorepeat) {
        // A repeat carries on its key-down's fate: it may be swallowed, but never changes what the
        // key-up must do.
        return keyDownIsSwallowed(keyCode, flags, event, true);
    }
    // A fresh key-down: whatever was remembered of this key belongs to a press whose key-up went by
    // unseen (the tap was off or removed).
    keyCodesWithConsumedKeyDown_.erase(keyCode);
    const Date start = mainRunLoop_->now();
    const bool swallowed = keyDownIsSwallowed(keyCode, flags, event, false);
    // An answer later than the system waits is ignored: the key-down has reached the application.
    const bool delivered = !swallowed || mainRunLoop_->now().secondsSince(start) > eventTapCallbackTimeout;
    if (!delivered) {
        keyCodesWithConsumedKeyDown_.insert(keyCode);
    }
    return swallowed;
}

bool GlobalShortcutInterceptor::keyDownIsSwallowed(std::int64_t keyCode, EventFlags flags, const Event& event,
                                                   bool isAutorepeat) {
    if (launcherSessionDriver_->isLauncherSessionActive()) {
        return handleKeyDownForLauncher(keyCode, flags, event, isAutorepeat);
    }
    // Option-Space opens the launcher whatever the hold modifier is.
    if (keyCode == VirtualKeyCode::space && (flags & EventFlag::alternate) &&
        !sessionDriver_->isSessionActive()) {
        if (!isAutorepeat) {
            launcherSessionDriver_->beginLauncherSession();
        }
        return true;
    }
    return handleKeyDownForSwitcher(keyCode, flags);
}

bool GlobalShortcutInterceptor::handleKeyDownForLauncher(std::int64_t keyCode, EventFlags flags,
                                                         const Event& event, bool isAutorepeat) {
    if (!holdsCommandOrControl(flags)) {
        routeKeyToLauncher(keyCode, event, isAutorepeat);
        return true;
    }
    // An auto-repeat of a key whose key-down was swallowed stays swallowed; letting it through would
    // hand the application a key-down whose key-up never comes.
    if (wasConsumed(keyCode)) {
        return true;
    }
    if (keyCode == VirtualKeyCode::space && (flags & EventFlag::command) &&
        launcherSessionDriver_->isLauncherSessionActive()) {
        launcherSessionDriver_->endLauncherSession();
    }
    return false;
}

bool GlobalShortcutInterceptor::handleKeyDownForSwitcher(std::int64_t keyCode, EventFlags flags) {
    // A key-down tells an unknown hold modifier's state. Only a press is acted on: a release would
    // commit a session open under the previous hold modifier in the middle of a key; the next
    // flags-changed event settles that.
    const EventFlags mask = holdModifierMask();
    if (!holdModifierStateIsKnown(mask) && (flags & mask)) {
        observeHoldModifier(mask, true);
    }
    if (const std::optional<SwitcherInteractionEvent> interaction = interactionEvent(keyCode, flags)) {
        const SwitcherInteractionOutput output = interactionStateMachine_.handle(*interaction);
        perform(output.action);
        if (output.consumesEvent) {
            return true;
        }
    } else if (sessionDriver_->isSessionActive() && !holdsCommandOrControl(flags & ~mask)) {
        // The hold modifier itself is held throughout a session; with Control as the hold modifier,
        // counting it would hand every key to the application behind the overlay.
        return true;
    }
    return wasConsumed(keyCode);
}

std::optional<SwitcherInteractionEvent> GlobalShortcutInterceptor::interactionEvent(std::int64_t keyCode,
                                                                                    EventFlags flags) const {
    const SwitcherPreferences preferences = preferencesProvider_->preferences();
    const bool reverse = preferences.reverseCyclingEnabled && (flags & EventFlag::shift);
    if (keyCode == preferences.shortcutConfiguration.triggerKeyCode) {
        return SwitcherInteractionEvent::triggerKeyPressed(reverse);
    }
    switch (keyCode) {
    case VirtualKeyCode::grave:
        if (holdModifierIsPressed() && preferences.sameApplicationCyclingEnabled) {
            return SwitcherInteractionEvent::sameApplicationKeyPressed(reverse);
        }
        return std::nullopt;
    case VirtualKeyCode::escape:
        return SwitcherInteractionEvent::cancelKeyPressed();
    case VirtualKeyCode::leftArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::left);
    case VirtualKeyCode::rightArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::right);
    case VirtualKeyCode::downArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::down);
    case VirtualKeyCode::upArrow:
        return SwitcherInteractionEvent::arrowKeyPressed(SwitcherSelectionDirection::up);
    default:
        return std::nullopt;
    }
}

void GlobalShortcutInterceptor::perform(const SwitcherInteractionAction& action) {
    using Kind = SwitcherInteractionAction::Kind;
    bool opened = true;
    switch (action.kind) {
    case Kind::none:
        return;
    case Kind::beginSession:
        opened = sessionDriver_->beginSession(action.reverse);
        break;
    case Kind::beginSameApplicationSession:
        opened = sessionDriver_->beginSameApplicationSession(action.reverse);
        break;
    case Kind::advanceSelection:
        sessionDriver_->advanceSelection(action.step);
        return;
    case Kind::moveSelection:
        sessionDriver_->moveSelection(action.direction);
        return;
    case Kind::commitSession:
        sessionDriver_->commitSession();
        return;
    case Kind::cancelSession:
        sessionDriver_->cancelSession();
        return;
    }
    if (!opened) {
        interactionStateMachine_.handle(SwitcherInteractionEvent::sessionDidNotBegin());
    }
}

void GlobalShortcutInterceptor::routeKeyToLauncher(std::int64_t keyCode, const Event& event,
                                                   bool isAutorepeat) {
    LauncherSessionDriving& launcher = *launcherSessionDriver_;
    const LauncherKeyCommand command = launcherKeyCommand(keyCode, eventTaps_->flags(event), isAutorepeat);
    using Kind = LauncherKeyCommand::Kind;
    switch (command.kind) {
    case Kind::nothing:
        return;
    case Kind::commitSelection:
        launcher.commitLauncherSelection();
        return;
    case Kind::moveSelection:
        launcher.moveLauncherSelection(command.step);
        return;
    case Kind::toggleMode:
        launcher.toggleLauncherMode();
        return;
    case Kind::deleteBackward:
        if (launcher.isLauncherSessionActive()) {
            launcher.deleteBackwardInSearchQuery();
        }
        return;
    case Kind::endSession:
        if (launcher.isLauncherSessionActive()) {
            launcher.endLauncherSession();
        }
        return;
    case Kind::typeText:
        if (const std::optional<std::string> text = typedText(*eventTaps_, event)) {
            launcher.appendToSearchQuery(*text);
        }
        return;
    }
}

void GlobalShortcutInterceptor::installInterruptionObservers() {
    NotificationCenter& workspaceCenter = workspace_->notificationCenter();
    for (const std::string_view name : workspaceInterruptionNames) {
        workspaceInterruptionObservationTokens_.push_back(workspaceCenter.addObserver(
            name, weaklyBound(lifetime_, [reason = std::string(name)](GlobalShortcutInterceptor* self,
                                                                      const Notification&) {
                self->resetInteractionState(reason);
            })));
    }
    distributedInterruptionObservationTokens_.push_back(distributedNotificationCenter_->addObserver(
        screenIsLockedNotification,
        weaklyBound(lifetime_, [](GlobalShortcutInterceptor* self, const Notification&) {
            self->resetInteractionState(screenIsLockedNotification);
        })));
}

void GlobalShortcutInterceptor::removeInterruptionObservers() {
    NotificationCenter& workspaceCenter = workspace_->notificationCenter();
    for (const NotificationObservationToken token : workspaceInterruptionObservationTokens_) {
        workspaceCenter.removeObserver(token);
    }
    for (const NotificationObservationToken token : distributedInterruptionObservationTokens_) {
        distributedNotificationCenter_->removeObserver(token);
    }
    workspaceInterruptionObservationTokens_.clear();
    distributedInterruptionObservationTokens_.clear();
}

} // namespace wendlo
