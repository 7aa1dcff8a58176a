/*
 * Turns two inputs, gestures handed over by the compositor and the panel's keyboard events, into
 * one stream of key and flags-changed events for the registered taps. Both paths end in `deliver`,
 * which calls the tap callbacks directly, in stream order. They share `modifierFlags_`, the
 * modifiers last told to the taps, and `hasKeyboard_`, which decides whether a gesture can trust
 * the real keyboard or must start a timer. A tap takes part once its run-loop source has been
 * created and added to the loop.
 */
#include "platform/wayland/WaylandEventTapSystem.h"

#include "platform/KeyboardPositions.h"
#include "platform/WeakTarget.h"

#include <utility>

namespace wendlo {

WaylandEventTapSystem::WaylandEventTapSystem(std::shared_ptr<RunLoop> runLoop)
    : runLoop_(std::move(runLoop)) {}

WaylandEventTapSystem::~WaylandEventTapSystem() {
    if (keyboardWait_) {
        keyboardWait_->invalidate();
    }
}

// The location plays no part here. A null callback is refused because `deliver` calls it without
// checking.
std::optional<EventTapHandle> WaylandEventTapSystem::createTap(EventTapLocation, EventTapPlacement placement,
                                                               EventTapOptions options,
                                                               EventMask eventsOfInterest,
                                                               EventTapCallback callback, void* userInfo) {
    if (!callback) {
        return std::nullopt;
    }
    return taps_.add(placement, options, eventsOfInterest, callback, userInfo);
}

std::shared_ptr<RunLoopSource> WaylandEventTapSystem::createRunLoopSource(EventTapHandle handle,
                                                                          std::int64_t) {
    // The source carries the tap's pending notices, not its keys, which `deliver` hands over
    // directly. It still has to sit in the run loop, since `deliverable` skips a tap without one.
    return taps_.makeSource(handle, weaklyBound(lifetime_, [handle](WaylandEventTapSystem* system) {
                                system->taps_.deliverPendingNotices(handle, system);
                            }));
}

void WaylandEventTapSystem::enableTap(EventTapHandle handle, bool enable) {
    taps_.setEnabled(handle, enable);
}

bool WaylandEventTapSystem::isTapEnabled(EventTapHandle handle) const {
    return taps_.isEnabled(handle);
}

void WaylandEventTapSystem::invalidateTap(EventTapHandle handle) {
    taps_.invalidate(handle);
}

std::int64_t WaylandEventTapSystem::integerValueField(const Event& event, EventField field) const {
    return eventIntegerValueField(event, field);
}

EventFlags WaylandEventTapSystem::flags(const Event& event) const {
    return event.flags;
}

// The same answer for whichever state is asked: the modifiers last set by a gesture or by the
// panel's keyboard.
EventFlags WaylandEventTapSystem::sourceFlagsState(EventSourceState) const {
    return modifierFlags_;
}

std::size_t WaylandEventTapSystem::keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                                         char16_t* buffer) const {
    return copyEventUnicodeString(event, maximumLength, buffer);
}

void WaylandEventTapSystem::setInteractionOpen(std::function<bool()> isInteractionOpen) {
    isInteractionOpen_ = std::move(isInteractionOpen);
}

// Without a function set, no interaction counts as open, so neither a missing nor a lost keyboard
// disables the taps.
bool WaylandEventTapSystem::interactionOpen() const {
    return isInteractionOpen_ && isInteractionOpen_();
}

// From no modifiers, Alt+Tab gives three events: flags changed to Alt, Tab down, Tab up. A second
// Alt+Tab with Alt still recorded gives just the two Tab events, because `setModifierFlags` drops
// a value that has not changed.
void WaylandEventTapSystem::deliverShortcut(KeyboardShortcut shortcut) {
    // The compositor ran the binding with these modifiers down; until the panel has the keyboard that
    // is all there is to know of them.
    setModifierFlags(shortcut.modifiers);
    for (const EventType type : {EventTypeCode::keyDown, EventTypeCode::keyUp}) {
        Event event;
        event.type = type;
        event.setIntegerField(EventField::keyboardEventKeycode, shortcut.keyCode);
        event.flags = shortcut.modifiers | keyPositionFlags(shortcut.keyCode);
        deliver(event);
    }
    // Both are checked because `keyboard_` outlives the focus: after the panel loses the keyboard,
    // its modifiers may be out of date.
    if (hasKeyboard_ && keyboard_) {
        // Handed over late, after the keys it came from were let go: the keyboard tells the truth.
        setModifierFlags(keyboard_->modifierFlags());
        return;
    }
    awaitKeyboard();
}

void WaylandEventTapSystem::awaitKeyboard() {
    // Each gesture without the keyboard starts the wait anew: with gestures at 0.0 and 0.6
    // seconds, the check comes at 1.6, not at 1.0.
    if (keyboardWait_) {
        keyboardWait_->invalidate();
    }
    keyboardWait_ = runLoop_->scheduleTimer(
        keyboardWait, TimerRepetition::once, RunLoopMode::commonModes,
        weaklyBound(lifetime_, [](WaylandEventTapSystem* system) { system->keyboardNeverCame(); }));
}

void WaylandEventTapSystem::keyboardNeverCame() {
    keyboardWait_.reset();
    if (hasKeyboard_ || !interactionOpen()) {
        return;
    }
    if (!keyboardPresent_) {
        // The keys of the gesture came from a keyboard that is gone: nothing holds a modifier now.
        log_.debug("no keyboard came to hold the gesture's modifiers; they count as released");
        setModifierFlags(0);
        return;
    }
    endInteractionWithoutKeyboard("the compositor did not give the panel the keyboard");
}

void WaylandEventTapSystem::endInteractionWithoutKeyboard(const char* reason) {
    log_.error("%{public}s; ending the gesture", std::string(reason));
    // Set directly rather than through `setModifierFlags`, so the taps get no flags-changed event
    // that would look like the user letting go. It comes before the taps are disabled, so
    // `sourceFlagsState` already answers zero when they handle the notice.
    modifierFlags_ = 0;
    for (const EventTapHandle handle : taps_.handlesInStreamOrder()) {
        if (taps_.isEnabled(handle)) {
            taps_.disable(handle, EventTypeCode::tapDisabledByUserInput, *runLoop_);
        }
    }
}

void WaylandEventTapSystem::setKeyboardPresent(bool present) {
    if (present && !keyboardPresent_) {
        log_.debug("the seat has a keyboard");
    } else if (!present && keyboardPresent_) {
        log_.debug("the seat has no keyboard");
    }
    keyboardPresent_ = present;
    if (present) {
        return;
    }
    // The state is cleared before the modifiers are released, so callbacks run by that release see
    // no focus and no timer is left. A later `keyboardLeft` then finds `hasKeyboard_` false and
    // does not end the gesture a second time.
    hasKeyboard_ = false;
    keysDown_.clear();
    if (keyboardWait_) {
        keyboardWait_->invalidate();
        keyboardWait_.reset();
    }
    setModifierFlags(0);
}

void WaylandEventTapSystem::keyboardKeymap(std::string_view keymapText) {
    // Compiled into a local first, so a keymap that cannot be read leaves the working one in
    // place.
    auto compiled = WaylandKeyboardState::fromKeymapText(keymapText);
    if (!compiled) {
        log_.error("cannot read the compositor's keymap; keeping %{public}s",
                   std::string(keyboard_ ? "the previous one" : "the layout us"));
        if (!keyboard_) {
            keyboard_ = WaylandKeyboardState::fromLayout("us");
        }
        return;
    }
    keyboard_ = std::move(compiled);
}

void WaylandEventTapSystem::keyboardEntered() {
    log_.debug("the panel has the keyboard");
    hasKeyboard_ = true;
    if (keyboardWait_) {
        keyboardWait_->invalidate();
        keyboardWait_.reset();
    }
    // Keys already down (the Tab of the binding) were pressed for someone else: their releases are not
    // this program's either.
    keysDown_.clear();
}

void WaylandEventTapSystem::keyboardLeft() {
    // Cleared before the taps are told. The old value keeps a repeated leave from ending an
    // interaction again.
    const bool had = std::exchange(hasKeyboard_, false);
    if (had) {
        log_.debug("the panel gave the keyboard back");
    }
    keysDown_.clear();
    if (had && interactionOpen()) {
        endInteractionWithoutKeyboard("the panel lost the keyboard while a gesture was open");
    }
}

void WaylandEventTapSystem::keyboardKey(std::uint32_t key, bool pressed) {
    if (!keyboard_) {
        keyboard_ = WaylandKeyboardState::fromLayout("us");
        if (!keyboard_) {
            return;
        }
    }
    // `erase` returns 0 for a key whose press was not recorded, so a lone release stops here. For
    // the Tab of a binding, held while the panel gets the keyboard, the taps see no second key up.
    if (!pressed && !keysDown_.erase(key)) {
        return; // its press went to another client, or came before the panel had the keyboard
    }
    if (pressed) {
        keysDown_.insert(key);
    }
    Event event;
    event.type = pressed ? EventTypeCode::keyDown : EventTypeCode::keyUp;
    const std::int64_t keyCode = keyboard_->virtualKeyCode(key);
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    event.flags = keyboard_->modifierFlags() | keyPositionFlags(keyCode);
    // Text is attached to presses; a release carries just its key code and flags.
    if (pressed) {
        keyboard_->setTypedText(event, key);
    }
    deliver(event);
}

void WaylandEventTapSystem::keyboardModifiers(std::uint32_t depressed, std::uint32_t latched,
                                              std::uint32_t locked, std::uint32_t group) {
    if (!keyboard_) {
        keyboard_ = WaylandKeyboardState::fromLayout("us");
        if (!keyboard_) {
            return;
        }
    }
    keyboard_->updateModifiers(depressed, latched, locked, group);
    setModifierFlags(keyboard_->modifierFlags());
}

void WaylandEventTapSystem::setModifierFlags(EventFlags flags) {
    if (flags == modifierFlags_) {
        return;
    }
    // Stored before delivery, so a callback that asks `sourceFlagsState` gets the new value, and a
    // nested call with the same flags returns at once.
    modifierFlags_ = flags;
    Event event;
    event.type = EventTypeCode::flagsChanged;
    event.flags = flags;
    deliver(event);
}

void WaylandEventTapSystem::deliver(Event& event) {
    for (const EventTapHandle handle : taps_.handlesInStreamOrder()) {
        const Tap* target = taps_.find(handle);
        if (!target || !target->isInterestedIn(event.type) || !deliverable(*target)) {
            continue;
        }
        Event* answered = target->callback(this, event.type, &event, target->userInfo);
        // Looked up again because the callback may have invalidated its own tap, leaving `target`
        // unusable.
        const Tap* after = taps_.find(handle);
        // A null answer stops the event only for a tap that still exists and swallows; otherwise
        // the next tap gets it.
        if (!answered && after && after->swallows) {
            return;
        }
        if (answered && answered != &event) {
            // A replacement is copied into the caller's event, so later taps see the changed one,
            // and its type decides which of them are interested.
            event = *answered;
        }
    }
}

bool WaylandEventTapSystem::deliverable(const Tap& candidate) const {
    if (!candidate.valid || !candidate.enabled) {
        return false;
    }
    // The tap holds its source weakly: once the source is released, invalidated or taken out of
    // both modes, the tap gets no more events, even while enabled.
    auto source = candidate.source.lock();
    return source && source->isValid() &&
           (runLoop_->containsSource(source, RunLoopMode::commonModes) ||
            runLoop_->containsSource(source, RunLoopMode::defaultMode));
}

} // namespace wendlo
