#pragma once

#include "platform/EventTap.h"
#include "platform/EventTapTable.h"
#include "platform/RunLoop.h"
#include "platform/x11/X11FrozenEventQueue.h"
#include "platform/x11/X11KeyboardHold.h"
#include "platform/x11/X11Keymap.h"
#include "platform/x11/X11ShortcutGrabs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace wendlo {

// Event taps over the X keyboard of one display: the composition of the tap table (EventTapTable),
// the keyboard's map (X11Keymap), the shortcut grabs (X11ShortcutGrabs), the queue of events the taps
// have not answered yet (X11FrozenEventQueue) and the hold of the whole keyboard (X11KeyboardHold).
//
// X shows a client only the keys it grabs, so the shortcuts the program intercepts (`setShortcuts`)
// are grabbed passively on the root window, once per lock state (CapsLock, NumLock, ScrollLock),
// while a tap that may swallow key-downs exists. Every grab is asynchronous: the server never waits
// for this program's answer, so a program that is busy, hung or stopped cannot freeze anyone's
// keyboard (a synchronous grab freezes it until its owner answers, for as long as the owner is
// stopped). The price is that a grabbed key cannot be replayed: a key the taps pass on while a
// shortcut grab has the keyboard (a shortcut no tap could take within `watchdogInterval`, a key typed
// while a shortcut key is still down) is sent to the focused window as a synthetic event, which a few
// clients (xterm by default) ignore.
//
// While the program has an interaction open (`setInteractionOpen`, asked after every event) it holds
// the whole keyboard, so that Escape, the arrows and typed text reach the taps, and gives it up once
// the interaction has ended and every key that went down during the hold is up again; keys typed
// after the interaction ended reach the focused client whole and in order (X11KeyboardHold). A key
// the taps pass on while the interaction is open reaches no one.
//
// Key text comes from xkbcommon, with dead keys and compose sequences for the keys typed into an
// interaction. Modifier changes come from XKB state notifications, which arrive whatever the grabs,
// as flags-changed events; key codes are the engine's, by XKB key name. The keymap is read again,
// and the grabs renewed when their keys or modifiers moved, when the keyboard mapping changes.
//
// Taps are delivered to in stream order (head-inserted first), synchronously, when the event arrives
// through `handleEvent` (the connection's event pump calls it for every event). A key no tap can take
// right now (every tap disabled, or a source not on the run loop) waits for one for at most
// `watchdogInterval` seconds and is then passed on. A tap is told through its run-loop source, on the
// loop's next pass, that it was disabled by user input when the hold was broken (an XKB
// grab-breaking action) or refused (another client holds the keyboard).
//
// Shortcuts another client already holds (a window manager's own Alt+Tab) are reported one by one,
// with the window manager's name, in the log and in `deniedShortcuts`; they are tried again whenever
// the shortcuts change.
//
// Main thread only. Needs the XKB extension; without it (or on a broken connection) no tap is made.
class X11EventTapSystem final : public EventTapSystem {
public:
    static constexpr double watchdogInterval = X11FrozenEventQueue::watchdogInterval;

    // `connection` stays open as long as `connectionOwner` lives, which this object holds (without
    // one, the caller keeps the connection open for this object's life). The window manager's name,
    // when a grab is denied, is read through `windowManagerName` (by default from the root window's
    // _NET_SUPPORTING_WM_CHECK).
    X11EventTapSystem(xcb_connection_t* connection, xcb_window_t root, std::shared_ptr<RunLoop> runLoop,
                      std::function<std::string()> windowManagerName = {},
                      std::shared_ptr<const void> connectionOwner = nullptr);
    ~X11EventTapSystem() override;
    X11EventTapSystem(const X11EventTapSystem&) = delete;
    X11EventTapSystem& operator=(const X11EventTapSystem&) = delete;

    std::optional<EventTapHandle> createTap(EventTapLocation location, EventTapPlacement placement,
                                            EventTapOptions options, EventMask eventsOfInterest,
                                            EventTapCallback callback, void* userInfo) override;
    std::shared_ptr<RunLoopSource> createRunLoopSource(EventTapHandle tap, std::int64_t order) override;
    void enableTap(EventTapHandle tap, bool enable) override;
    bool isTapEnabled(EventTapHandle tap) const override;
    void invalidateTap(EventTapHandle tap) override;
    std::int64_t integerValueField(const Event& event, EventField field) const override;
    EventFlags flags(const Event& event) const override;
    EventFlags sourceFlagsState(EventSourceState state) const override;
    std::size_t keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                      char16_t* buffer) const override;

    // The shortcuts to grab; the grabs are renewed when the list changes.
    void setShortcuts(std::vector<KeyboardShortcut> shortcuts);
    // Asked after every delivered event and while the keyboard is held: whether the program has an
    // interaction open that wants every key. Without it the keyboard is never held.
    void setInteractionOpen(std::function<bool()> isInteractionOpen);

    // Every event the connection receives; answers whether it was one of this system's.
    bool handleEvent(const xcb_generic_event_t& event);
    // Called after this system waited for replies: xcb may have queued events on the way, which the
    // connection's owner must hand on later (X11Connection::noteSynchronousReply). Called once at
    // once, for the replies the constructor waited for.
    void setSynchronousReplyNotice(std::function<void()> noticeSynchronousReply);

    // The shortcuts whose grab another client holds, as of the last grabbing.
    const std::vector<KeyboardShortcut>& deniedShortcuts() const { return grabs_.deniedShortcuts(); }
    // Called after each grabbing, when `deniedShortcuts` may have changed.
    void setDeniedShortcutsChanged(std::function<void()> changed) {
        grabs_.setDeniedShortcutsChanged(std::move(changed));
    }
    // Takes every shortcut again, as if it were new: for after the person freed one.
    void retryShortcuts();
    // Whether any shortcut is grabbed.
    bool hasGrabbedShortcuts() const { return grabs_.hasGrabs(); }
    // Whether another client held every one of the shortcuts at the last grabbing: then nothing the
    // program intercepts can reach it.
    bool deniesEveryShortcut() const { return grabs_.deniesEveryShortcut(); }
    bool holdsKeyboard() const { return hold_.holds(); }
    // The server time of the last key or modifier change delivered to the taps: what a request made
    // on behalf of that key (activating a window) carries.
    xcb_timestamp_t lastEventTime() const { return queue_.lastEventTime(); }
    bool isAvailable() const { return keymap_.isLoaded(); }
    // Events read from the server that no tap has answered yet.
    std::size_t pendingEventCountForTesting() const { return queue_.size(); }
    // How often the keyboard map was read (once at the start, then after each mapping change).
    std::uint64_t keyboardMapReadsForTesting() const { return keymap_.reads(); }

private:
    bool wantsGrabs() const;
    void renewGrabs();
    void releaseGrabs() { grabs_.release(); }

    bool dispatch(const xcb_generic_event_t& event);
    void noteSynchronousReplies();
    void handleKey(const xcb_key_press_event_t& key, bool pressed);
    void handleStateNotify(const void* notify);
    void handleFocusOut(const xcb_focus_out_event_t& focus);
    void keyboardMappingChanged();

    void answer(const X11PendingEvent& pending, bool swallowed);
    void gaveUpWaiting(const X11PendingEvent& pending);
    bool interactionOpen() const;
    void updateKeyboardHold();
    void reportDisabled(EventType reason);

    std::shared_ptr<const void> connectionOwner_;
    xcb_connection_t* connection_;
    std::shared_ptr<RunLoop> runLoop_;
    std::function<bool()> isInteractionOpen_;
    std::function<void()> noticeSynchronousReply_;
    bool mappingRefreshScheduled_ = false;

    EventTapTable taps_;
    X11Keymap keymap_;
    X11ShortcutGrabs grabs_;
    X11FrozenEventQueue queue_;
    X11KeyboardHold hold_;

    // Run-loop sources and timers do nothing once the system is gone.
    std::shared_ptr<X11EventTapSystem*> lifetime_ = std::make_shared<X11EventTapSystem*>(this);
};

} // namespace wendlo
