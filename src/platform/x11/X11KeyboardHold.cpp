#include "platform/x11/X11KeyboardHold.h"

#include "platform/WeakTarget.h"
#include "platform/x11/XcbReply.h"

#include <utility>
#include <xcb/xtest.h>

namespace wendlo {

namespace {

constexpr double recheckInterval = 0.25;

// Whether an event generated after the request with `sequence` was processed (16-bit wrap-around).
bool isAtOrAfter(std::uint16_t eventSequence, std::uint16_t sequence) {
    return static_cast<std::uint16_t>(eventSequence - sequence) < 0x8000;
}

} // namespace

X11KeyboardHold::X11KeyboardHold(xcb_connection_t* connection, xcb_window_t root,
                                 std::shared_ptr<RunLoop> runLoop, Hooks hooks)
    : connection_(connection), root_(root), runLoop_(std::move(runLoop)), hooks_(std::move(hooks)) {}

X11KeyboardHold::~X11KeyboardHold() {
    stopRechecking();
}

void X11KeyboardHold::start() {
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
    canRetype_ = test && test->present;
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, root_), nullptr));
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
}

void X11KeyboardHold::noteSequence(const xcb_generic_event_t& event) {
    // Every event but KeymapNotify carries the sequence of the last request the server had read.
    if ((event.response_type & 0x7f) == XCB_KEYMAP_NOTIFY) {
        return;
    }
    if (awaitingGrab_ && isAtOrAfter(event.sequence, grabSequence_)) {
        awaitingGrab_ = false;
    }
    if (awaitingRelease_ && isAtOrAfter(event.sequence, releaseSequence_)) {
        awaitingRelease_ = false;
    }
}

bool X11KeyboardHold::keysComeThroughTheHold() const {
    return holds_ ? !awaitingGrab_ : awaitingRelease_;
}

bool X11KeyboardHold::noteKey(xcb_keycode_t keyCode, bool pressed) {
    if (!pressed) {
        keysDown_.erase(keyCode);
        return false;
    }
    return !keysDown_.insert(keyCode).second;
}

X11KeyboardHold::Change X11KeyboardHold::update(bool wanted) {
    if (wanted == holds_) {
        return Change::none;
    }
    if (!wanted) {
        // A key that went down while the keyboard was held comes up to the taps too (the Escape that
        // cancelled, the Tab still down when the switcher closed): its release must not reach a client
        // that never saw it go down.
        if (!keysDown_.empty()) {
            forgetKeysUpAtTheServer();
        }
        if (!keysDown_.empty()) {
            return Change::none;
        }
        release();
        return Change::released;
    }
    // Asynchronous, as the shortcut grabs: the server never waits for this program to go on with the
    // keyboard, so neither a busy nor a stopped program can freeze it.
    const xcb_grab_keyboard_cookie_t cookie =
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    grabSequence_ = static_cast<std::uint16_t>(cookie.sequence);
    awaitingGrab_ = true;
    XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(connection_, cookie, nullptr));
    hooks_.synchronousReplies();
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) {
        if (!reportedRefusedGrab_) {
            reportedRefusedGrab_ = true;
            log_.error("the keyboard cannot be held (grab status %d); the shortcuts keep working without it",
                       reply ? static_cast<int>(reply->status) : -1);
        }
        return Change::refused;
    }
    holds_ = true;
    retypedKeysDown_.clear();
    recheck_ = runLoop_->scheduleTimer(
        recheckInterval, TimerRepetition::repeating, RunLoopMode::commonModes,
        weaklyBound(lifetime_, [](X11KeyboardHold* hold) { hold->hooks_.recheck(); }));
    return Change::held;
}

bool X11KeyboardHold::noteFocusOut(const xcb_focus_out_event_t& focus) {
    if (!holds_ || focus.mode != XCB_NOTIFY_MODE_UNGRAB || focus.event != root_ ||
        !isAtOrAfter(focus.sequence, grabSequence_)) {
        return false;
    }
    holds_ = false;
    keysDown_.clear();
    stopRechecking();
    retypeKeysTypedAfterTheInteraction();
    log_.error("the keyboard grab was broken; the shortcuts keep working without it");
    return true;
}

void X11KeyboardHold::pass(const X11PendingEvent& pending) {
    if (!pending.cameThroughKeyboardHold) {
        // One of the shortcut grabs took the key, and takes every key until it comes up: the server
        // cannot give it to anyone else now, so it is handed to the focused window directly.
        sendToFocusedWindow(pending);
        return;
    }
    if (holds_ && hooks_.interactionOpen()) {
        return; // a key of the open interaction; X gives a held keyboard's keys to no one else
    }
    // Typed after the interaction ended, before the keyboard was given back: typed again once it is,
    // each release after its press. A release whose press reached its client directly (the hold
    // modifier's) is not typed again: no client sees a key come up twice.
    if (pending.isPress) {
        retypedKeysDown_.insert(pending.x11KeyCode);
    } else if (retypedKeysDown_.erase(pending.x11KeyCode) == 0) {
        return;
    }
    if (holds_) {
        keysTypedAfterTheInteraction_.push_back(pending);
    } else {
        retype(pending);
    }
}

void X11KeyboardHold::retype(const X11PendingEvent& pending) {
    if (!canRetype_) {
        if (!reportedMissingTest_) {
            reportedMissingTest_ = true;
            log_.error("the X server has no XTEST extension; keys typed while a switch ends are lost");
        }
        return;
    }
    xcb_test_fake_input(connection_, pending.isPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE, pending.x11KeyCode,
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

void X11KeyboardHold::retypeKeysTypedAfterTheInteraction() {
    for (const X11PendingEvent& pending : keysTypedAfterTheInteraction_) {
        retype(pending);
    }
    keysTypedAfterTheInteraction_.clear();
}

void X11KeyboardHold::sendToFocusedWindow(const X11PendingEvent& pending) {
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    hooks_.synchronousReplies();
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        log_.error("a key passed on has no focused window to go to");
        return;
    }
    xcb_key_press_event_t event = pending.key;
    event.event = focus->focus;
    event.child = XCB_WINDOW_NONE;
    xcb_send_event(connection_, 1, focus->focus,
                   pending.isPress ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&event));
}

// A key can come up unseen: pressed while a shortcut grab took the keyboard, before the hold, and
// released after that grab ended. The server's key map settles it, so that the hold never waits for
// a release that went elsewhere; a release still on its way is handled as it arrives.
void X11KeyboardHold::forgetKeysUpAtTheServer() {
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
    hooks_.synchronousReplies();
    if (!keymap) {
        return;
    }
    std::erase_if(keysDown_, [&](xcb_keycode_t key) { return !(keymap->keys[key / 8] & (1u << (key % 8))); });
}

void X11KeyboardHold::release() {
    // Keys already on their way to this program arrive after the ungrab: their sequence tells them.
    releaseSequence_ =
        static_cast<std::uint16_t>(xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME).sequence);
    awaitingRelease_ = true;
    holds_ = false;
    // Keys released while the keyboard was not ours were never seen going up.
    keysDown_.clear();
    stopRechecking();
    retypeKeysTypedAfterTheInteraction();
}

void X11KeyboardHold::stopRechecking() {
    if (recheck_) {
        recheck_->invalidate();
        recheck_.reset();
    }
}

} // namespace wendlo
