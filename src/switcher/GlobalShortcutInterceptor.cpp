#include "switcher/GlobalShortcutInterceptor.h"

#include "platform/WeakTarget.h"
#include "switcher/TypedText.h"

#include <algorithm>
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
      distributedNotificationCenter_(std::move(distributedNotificationCenter)) {
    keyCodesWithConsumedKeyDown_.reserve(16);
}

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

void GlobalShortcutInterceptor::clearInteraction() {
    interactionStateMachine_.state = SwitcherInteractionStateMachine::State::idle;
    holdModifierIsPressed_ = false;
    keyCodesWithConsumedKeyDown_.clear();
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

bool GlobalShortcutInterceptor::handleKeyUp(const Event& event) {
    const std::int64_t keyCode = eventTaps_->integerValueField(event, EventField::keyboardEventKeycode);
    return std::erase(keyCodesWithConsumedKeyDown_, keyCode) > 0;
}

void GlobalShortcutInterceptor::consume(std::int64_t keyCode) {
    if (!wasConsumed(keyCode)) {
        keyCodesWithConsumedKeyDown_.push_back(keyCode);
    }
}

bool GlobalShortcutInterceptor::wasConsumed(std::int64_t keyCode) const {
    return std::find(keyCodesWithConsumedKeyDown_.begin(), keyCodesWithConsumedKeyDown_.end(), keyCode) !=
           keyCodesWithConsumedKeyDown_.end();
}

void GlobalShortcutInterceptor::handleFlagsChanged(const Event& event) {
    const EventFlags mask =
        eventFlagMask(preferencesProvider_->preferences().shortcutConfiguration.holdModifier);
    const bool pressed = (eventTaps_->flags(event) & mask) != 0;
    if (pressed == holdModifierIsPressed_) {
        return;
    }
    holdModifierIsPressed_ = pressed;
    const SwitcherInteractionOutput output =
        interactionStateMachine_.handle(pressed ? SwitcherInteractionEvent::holdModifierPressed()
                                                : SwitcherInteractionEvent::holdModifierReleased());
    perform(output.action);
}

void GlobalShortcutInterceptor::handleTapDisabled(EventType type) {
    if (eventTap_) {
        eventTaps_->enableTap(*eventTap_, true);
        log_.error("event tap disabled (type %{public}u); re-enabled", static_cast<std::uint32_t>(type));
    }
    keyCodesWithConsumedKeyDown_.clear();
    if (!holdModifierIsPressed_) {
        return;
    }
    const EventFlags mask =
        eventFlagMask(preferencesProvider_->preferences().shortcutConfiguration.holdModifier);
    if (!(eventTaps_->sourceFlagsState(EventSourceState::combinedSessionState) & mask)) {
        resetInteractionState("hold modifier released while tap was disabled");
    }
}

bool GlobalShortcutInterceptor::handleKeyDown(const Event& event) {
    const std::int64_t keyCode = eventTaps_->integerValueField(event, EventField::keyboardEventKeycode);
    const bool isAutorepeat = eventTaps_->integerValueField(event, EventField::keyboardEventAutorepeat) != 0;
    const EventFlags flags = eventTaps_->flags(event);
    if (launcherSessionDriver_->isLauncherSessionActive()) {
        return handleKeyDownForLauncher(keyCode, flags, event, isAutorepeat);
    }
    // Option-Space opens the launcher whatever the hold modifier is.
    if (keyCode == VirtualKeyCode::space && (flags & EventFlag::alternate) &&
        !sessionDriver_->isSessionActive()) {
        if (!isAutorepeat) {
            launcherSessionDriver_->beginLauncherSession();
        }
        consume(keyCode);
        return true;
    }
    return handleKeyDownForSwitcher(keyCode, flags);
}

bool GlobalShortcutInterceptor::handleKeyDownForLauncher(std::int64_t keyCode, EventFlags flags,
                                                         const Event& event, bool isAutorepeat) {
    if (!holdsCommandOrControl(flags)) {
        routeKeyToLauncher(keyCode, event, isAutorepeat);
        consume(keyCode);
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
    if (const std::optional<SwitcherInteractionEvent> interaction = interactionEvent(keyCode, flags)) {
        const SwitcherInteractionOutput output = interactionStateMachine_.handle(*interaction);
        perform(output.action);
        if (output.consumesEvent) {
            consume(keyCode);
            return true;
        }
    } else if (sessionDriver_->isSessionActive() && !holdsCommandOrControl(flags)) {
        consume(keyCode);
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
        if (holdModifierIsPressed_ && preferences.sameApplicationCyclingEnabled) {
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
    // A begin that opened nothing re-arms, so that the next trigger press tries again.
    if (!opened && interactionStateMachine_.state == SwitcherInteractionStateMachine::State::sessionActive) {
        interactionStateMachine_.state = SwitcherInteractionStateMachine::State::armed;
    }
}

void GlobalShortcutInterceptor::routeKeyToLauncher(std::int64_t keyCode, const Event& event,
                                                   bool isAutorepeat) {
    LauncherSessionDriving& launcher = *launcherSessionDriver_;
    const EventFlags flags = eventTaps_->flags(event);
    switch (keyCode) {
    case VirtualKeyCode::returnKey:
    case VirtualKeyCode::keypadEnter:
        launcher.commitLauncherSelection();
        return;
    case VirtualKeyCode::rightArrow:
    case VirtualKeyCode::downArrow:
        launcher.moveLauncherSelection(+1);
        return;
    case VirtualKeyCode::leftArrow:
    case VirtualKeyCode::upArrow:
        launcher.moveLauncherSelection(-1);
        return;
    case VirtualKeyCode::tab:
        launcher.moveLauncherSelection((flags & EventFlag::shift) ? -1 : +1);
        return;
    case VirtualKeyCode::deleteKey:
        if (launcher.isLauncherSessionActive()) {
            launcher.deleteBackwardInSearchQuery();
        }
        return;
    case VirtualKeyCode::escape:
        if (launcher.isLauncherSessionActive()) {
            launcher.endLauncherSession();
        }
        return;
    default:
        break;
    }
    if (keyCode == VirtualKeyCode::space && (flags & EventFlag::alternate)) {
        if (!isAutorepeat) {
            launcher.toggleLauncherMode();
        }
        return;
    }
    if (const std::optional<std::string> text = typedText(*eventTaps_, event)) {
        launcher.appendToSearchQuery(*text);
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
