#include "switcher/GestureRouter.h"

#include "switcher/LauncherKeyMap.h"
#include "switcher/SwitcherKeyMap.h"
#include "switcher/TypedText.h"

namespace wendlo {
namespace {

static_assert(EventFlag::shift == EventFlagMask::shift && EventFlag::control == EventFlagMask::control &&
              EventFlag::alternate == EventFlagMask::alternate &&
              EventFlag::command == EventFlagMask::command);

bool holdsCommandOrControl(EventFlags flags) {
    return (flags & (EventFlag::command | EventFlag::control)) != 0;
}

} // namespace

GestureRouter::GestureRouter(std::shared_ptr<SwitcherSessionDriving> sessionDriver,
                             std::shared_ptr<LauncherSessionDriving> launcherSessionDriver,
                             std::shared_ptr<PreferencesProviding> preferencesProvider,
                             std::shared_ptr<EventTapSystem> eventTaps)
    : sessionDriver_(std::move(sessionDriver)), launcherSessionDriver_(std::move(launcherSessionDriver)),
      preferencesProvider_(std::move(preferencesProvider)), eventTaps_(std::move(eventTaps)) {}

bool GestureRouter::keyDownIsSwallowed(const KeyDown& keyDown, const Event& event) {
    if (launcherSessionDriver_->isLauncherSessionActive()) {
        return launcherKeyDownIsSwallowed(keyDown, event);
    }
    if (keyDown.keyCode == VirtualKeyCode::space && (keyDown.flags & EventFlag::alternate) &&
        !sessionDriver_->isSessionActive()) {
        if (!keyDown.isAutorepeat) {
            launcherSessionDriver_->beginLauncherSession();
        }
        return true;
    }
    return switcherKeyDownIsSwallowed(keyDown);
}

void GestureRouter::modifiersChanged(EventFlags flags) {
    const EventFlags mask = holdModifierMask();
    observeHoldModifier(mask, (flags & mask) != 0);
}

void GestureRouter::tapWasDisabled(EventFlags heldModifiers) {
    const EventFlags mask = holdModifierMask();
    const bool isPressed = (heldModifiers & mask) != 0;
    if (holdModifierIsPressed() && !isPressed) {
        resetInteraction("hold modifier released while tap was disabled");
        return;
    }
    observeHoldModifier(mask, isPressed);
}

void GestureRouter::resetInteraction(std::string_view reason) {
    endInteraction();
    log_.info("interaction state reset (%{public}s)", reason);
}

void GestureRouter::endInteraction() {
    sessionDriver_->cancelSession();
    endLauncherIfOpen();
    interactionStateMachine_.handle(SwitcherInteractionEvent::interactionReset());
    holdModifier_.reset();
}

bool GestureRouter::launcherKeyDownIsSwallowed(const KeyDown& keyDown, const Event& event) {
    if (!holdsCommandOrControl(keyDown.flags)) {
        routeKeyToLauncher(keyDown, event);
        return true;
    }
    if (keyDown.keyDownWasSwallowed) {
        return true;
    }
    if (keyDown.keyCode == VirtualKeyCode::space && (keyDown.flags & EventFlag::command) &&
        launcherSessionDriver_->isLauncherSessionActive()) {
        launcherSessionDriver_->endLauncherSession();
    }
    return false;
}

void GestureRouter::routeKeyToLauncher(const KeyDown& keyDown, const Event& event) {
    LauncherSessionDriving& launcher = *launcherSessionDriver_;
    const LauncherKeyCommand command =
        launcherKeyCommand(keyDown.keyCode, keyDown.flags, keyDown.isAutorepeat);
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

bool GestureRouter::switcherKeyDownIsSwallowed(const KeyDown& keyDown) {
    // A key-down tells an unknown hold modifier's state. Only a press is acted on: a release would
    // commit a session open under the previous hold modifier in the middle of a key; the next
    // flags-changed event settles that.
    const EventFlags mask = holdModifierMask();
    if (!holdModifierStateIsKnown(mask) && (keyDown.flags & mask)) {
        observeHoldModifier(mask, true);
    }
    if (const std::optional<SwitcherInteractionEvent> interaction = switcherInteractionEvent(
            keyDown.keyCode, keyDown.flags, preferencesProvider_->preferences(), holdModifierIsPressed())) {
        const SwitcherInteractionOutput output = interactionStateMachine_.handle(*interaction);
        perform(output.action);
        if (output.consumesEvent) {
            return true;
        }
    } else if (sessionDriver_->isSessionActive() && !holdsCommandOrControl(keyDown.flags & ~mask)) {
        // The hold modifier itself is held throughout a session; with Control as the hold modifier,
        // counting it would hand every key to the application behind the overlay.
        return true;
    }
    return keyDown.keyDownWasSwallowed;
}

void GestureRouter::perform(const SwitcherInteractionAction& action) {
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

EventFlags GestureRouter::holdModifierMask() const {
    return eventFlagMask(preferencesProvider_->preferences().shortcutConfiguration.holdModifier);
}

void GestureRouter::observeHoldModifier(EventFlags mask, bool isPressed) {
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

void GestureRouter::endLauncherIfOpen() {
    if (launcherSessionDriver_->isLauncherSessionActive()) {
        launcherSessionDriver_->endLauncherSession();
    }
}

} // namespace wendlo
