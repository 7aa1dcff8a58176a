#include "platform/x11/X11EventTapSystem.h"

#include "platform/WeakTarget.h"
#include "platform/x11/XcbKeyGrabRequests.h"

#include <utility>
// The XKB protocol header names a field `explicit`, which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit

namespace wendlo {

X11EventTapSystem::X11EventTapSystem(xcb_connection_t* connection, xcb_window_t root,
                                     std::shared_ptr<RunLoop> runLoop,
                                     std::function<std::string()> windowManagerName,
                                     std::shared_ptr<const void> connectionOwner)
    : connectionOwner_(std::move(connectionOwner)), connection_(connection), runLoop_(std::move(runLoop)),
      keymap_(connection),
      grabs_(
          std::make_unique<XcbKeyGrabRequests>(connection, root),
          windowManagerName ? std::move(windowManagerName)
                            : [connection, root] { return windowManagerNameFromRoot(connection, root); }),
      queue_(runLoop_, {.deliver = [this](Event& event) { return taps_.deliver(event, this, *runLoop_); },
                        .answered = [this](const X11PendingEvent& pending,
                                           bool swallowed) { answer(pending, swallowed); },
                        .gaveUp = [this](const X11PendingEvent& pending) { gaveUpWaiting(pending); },
                        .passEnded = [this] { xcb_flush(connection_); }}),
      hold_(connection, root, runLoop_,
            {.interactionOpen = [this] { return interactionOpen(); },
             .recheck =
                 [this] {
                     if (!queue_.isDelivering()) {
                         updateKeyboardHold();
                         xcb_flush(connection_);
                     }
                 },
             .synchronousReplies = [this] { noteSynchronousReplies(); }}) {
    if (xcb_connection_has_error(connection_) || !keymap_.setUp()) {
        return;
    }
    hold_.start();
    xcb_flush(connection_);
}

X11EventTapSystem::~X11EventTapSystem() {
    if (!xcb_connection_has_error(connection_)) {
        // Nothing stays grabbed behind a system that is gone.
        if (hold_.holds()) {
            hold_.release();
        }
        releaseGrabs();
        xcb_flush(connection_);
    }
}

// Taps

std::optional<EventTapHandle> X11EventTapSystem::createTap(EventTapLocation, EventTapPlacement placement,
                                                           EventTapOptions options,
                                                           EventMask eventsOfInterest,
                                                           EventTapCallback callback, void* userInfo) {
    if (!callback || !keymap_.isLoaded() || xcb_connection_has_error(connection_)) {
        return std::nullopt;
    }
    const bool grabbedBefore = wantsGrabs();
    const EventTapHandle created = taps_.add(placement, options, eventsOfInterest, callback, userInfo);
    if (!grabbedBefore && wantsGrabs()) {
        renewGrabs();
    }
    return created;
}

std::shared_ptr<RunLoopSource> X11EventTapSystem::createRunLoopSource(EventTapHandle handle, std::int64_t) {
    return taps_.makeSource(handle, weaklyBound(lifetime_, [handle](X11EventTapSystem* system) {
                                system->taps_.deliverPendingNotices(handle, system);
                                system->queue_.deliver();
                            }));
}

void X11EventTapSystem::enableTap(EventTapHandle handle, bool enable) {
    const bool wasEnabled = taps_.isEnabled(handle);
    taps_.setEnabled(handle, enable);
    if (enable && !wasEnabled && taps_.isEnabled(handle) && !queue_.empty()) {
        // Not from inside the caller, which may be in the middle of handling the notice of the disable.
        runLoop_->dispatchAsync(
            weaklyBound(lifetime_, [](X11EventTapSystem* system) { system->queue_.deliver(); }));
    }
}

bool X11EventTapSystem::isTapEnabled(EventTapHandle handle) const {
    return taps_.isEnabled(handle);
}

void X11EventTapSystem::invalidateTap(EventTapHandle handle) {
    if (!taps_.invalidate(handle)) {
        return;
    }
    if (!wantsGrabs()) {
        releaseGrabs();
        if (hold_.holds()) {
            hold_.release();
        }
    }
    queue_.deliver();
    xcb_flush(connection_);
}

std::int64_t X11EventTapSystem::integerValueField(const Event& event, EventField field) const {
    return eventIntegerValueField(event, field);
}

EventFlags X11EventTapSystem::flags(const Event& event) const {
    return event.flags;
}

EventFlags X11EventTapSystem::sourceFlagsState(EventSourceState) const {
    return keymap_.modifierFlags();
}

std::size_t X11EventTapSystem::keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                                     char16_t* buffer) const {
    return copyEventUnicodeString(event, maximumLength, buffer);
}

void X11EventTapSystem::setShortcuts(std::vector<KeyboardShortcut> shortcuts) {
    if (!grabs_.setShortcuts(std::move(shortcuts))) {
        return;
    }
    if (wantsGrabs()) {
        renewGrabs();
    } else {
        grabs_.forgetDenials(); // the answers were about the old shortcuts
    }
}

void X11EventTapSystem::setInteractionOpen(std::function<bool()> isInteractionOpen) {
    isInteractionOpen_ = std::move(isInteractionOpen);
}

// Grabs

bool X11EventTapSystem::wantsGrabs() const {
    return taps_.anyTapMaySwallow(EventTypeCode::keyDown);
}

void X11EventTapSystem::renewGrabs() {
    if (!keymap_.isLoaded()) {
        grabs_.renew({});
        return;
    }
    grabs_.renew(planShortcutGrabs(grabs_.shortcuts(), keymap_.masks(),
                                   [this](std::int64_t keyCode) { return keymap_.keyCodeFor(keyCode); }));
}

void X11EventTapSystem::retryShortcuts() {
    releaseGrabs();
    if (wantsGrabs()) {
        renewGrabs();
    } else {
        grabs_.forgetDenials();
    }
}

// Events

bool X11EventTapSystem::handleEvent(const xcb_generic_event_t& event) {
    return keymap_.isLoaded() && dispatch(event);
}

void X11EventTapSystem::setSynchronousReplyNotice(std::function<void()> noticeSynchronousReply) {
    noticeSynchronousReply_ = std::move(noticeSynchronousReply);
    noteSynchronousReplies(); // the constructor waited for the keyboard's map and state
}

void X11EventTapSystem::noteSynchronousReplies() {
    // Waiting for a reply, xcb queues the events it reads on the way; the connection's owner hands
    // them on later.
    if (noticeSynchronousReply_) {
        noticeSynchronousReply_();
    }
}

bool X11EventTapSystem::dispatch(const xcb_generic_event_t& event) {
    hold_.noteSequence(event);
    const std::uint8_t type = event.response_type & 0x7f;
    switch (type) {
    case XCB_KEY_PRESS:
        handleKey(reinterpret_cast<const xcb_key_press_event_t&>(event), true);
        return true;
    case XCB_KEY_RELEASE:
        handleKey(reinterpret_cast<const xcb_key_press_event_t&>(event), false);
        return true;
    case XCB_FOCUS_OUT:
        handleFocusOut(reinterpret_cast<const xcb_focus_out_event_t&>(event));
        return false;
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER) {
            keyboardMappingChanged();
        }
        return false;
    default:
        break;
    }
    if (type != keymap_.eventBase()) {
        return false;
    }
    switch (reinterpret_cast<const std::uint8_t*>(&event)[1]) {
    case XCB_XKB_STATE_NOTIFY:
        handleStateNotify(&event);
        break;
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        keyboardMappingChanged();
        break;
    default:
        break;
    }
    return true;
}

void X11EventTapSystem::handleKey(const xcb_key_press_event_t& key, bool pressed) {
    X11PendingEvent pending;
    pending.isKey = true;
    pending.isPress = pressed;
    pending.x11KeyCode = key.detail;
    pending.time = key.time;
    pending.key = key;
    // Read now, while the grab and ungrab still on their way are those the server had read or not.
    pending.cameThroughKeyboardHold = hold_.keysComeThroughTheHold();
    Event& event = pending.event;
    event.type = pressed ? EventTypeCode::keyDown : EventTypeCode::keyUp;
    const std::int64_t keyCode = keymap_.virtualKeyCode(key.detail);
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    const bool isRepeat = hold_.noteKey(key.detail, pressed);
    event.setIntegerField(EventField::keyboardEventAutorepeat, isRepeat ? 1 : 0);
    event.flags = keymap_.flagsForModifierState(key.state) | keyPositionFlags(keyCode);
    // Only text typed into an interaction of this program can be part of a dead-key sequence.
    keymap_.setTypedText(event, key.detail, pressed && !isRepeat && hold_.holds());
    queue_.push(std::move(pending));
}

void X11EventTapSystem::handleStateNotify(const void* notifyBytes) {
    const auto& notify = *static_cast<const xcb_xkb_state_notify_event_t*>(notifyBytes);
    const std::optional<EventFlags> modifiers = keymap_.noteState(&notify);
    if (!modifiers) {
        return;
    }
    X11PendingEvent pending;
    pending.time = notify.time;
    pending.event.type = EventTypeCode::flagsChanged;
    pending.event.flags = *modifiers;
    pending.event.setIntegerField(EventField::keyboardEventKeycode, keymap_.virtualKeyCode(notify.keycode));
    queue_.push(std::move(pending));
}

void X11EventTapSystem::handleFocusOut(const xcb_focus_out_event_t& focus) {
    if (hold_.noteFocusOut(focus)) {
        reportDisabled(EventTypeCode::tapDisabledByUserInput);
    }
}

void X11EventTapSystem::keyboardMappingChanged() {
    if (mappingRefreshScheduled_) {
        return;
    }
    // Mapping changes come in bursts; read the keymap once after the burst.
    mappingRefreshScheduled_ = true;
    runLoop_->dispatchAsync(weaklyBound(lifetime_, [](X11EventTapSystem* system) {
        system->mappingRefreshScheduled_ = false;
        if (!system->keymap_.reload()) {
            system->releaseGrabs();
            return;
        }
        if (system->wantsGrabs()) {
            system->renewGrabs();
        }
        system->noteSynchronousReplies();
    }));
}

// Delivery

void X11EventTapSystem::answer(const X11PendingEvent& pending, bool swallowed) {
    if (pending.isKey && !swallowed) {
        hold_.pass(pending);
    }
    updateKeyboardHold();
}

void X11EventTapSystem::gaveUpWaiting(const X11PendingEvent& pending) {
    if (hold_.holds()) {
        hold_.release();
    }
    if (pending.isKey) {
        hold_.pass(pending);
    }
}

bool X11EventTapSystem::interactionOpen() const {
    return isInteractionOpen_ && isInteractionOpen_();
}

void X11EventTapSystem::updateKeyboardHold() {
    switch (hold_.update(interactionOpen() && wantsGrabs())) {
    case X11KeyboardHold::Change::held:
        keymap_.resetCompose(); // a dead key typed before the interaction does not reach into it
        break;
    case X11KeyboardHold::Change::refused:
        reportDisabled(EventTypeCode::tapDisabledByUserInput);
        break;
    case X11KeyboardHold::Change::none:
    case X11KeyboardHold::Change::released:
        break;
    }
}

void X11EventTapSystem::reportDisabled(EventType reason) {
    taps_.disableEveryEnabledTap(reason, *runLoop_);
}

} // namespace wendlo
