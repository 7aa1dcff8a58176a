#pragma once

#include "platform/EventTap.h"
#include "platform/EventTapTable.h"
#include "platform/Logging.h"
#include "platform/RunLoop.h"
#include "platform/x11/X11KeyboardMap.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace wendlo {

class X11ComposeSequence;

// Event taps over the X keyboard of one display.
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
// the interaction has ended and every key that went down during the hold is up again, so that no
// client sees the release of a key whose press it never saw (the Tab still down when Alt is let go).
// Keys pressed after the interaction ended and before the hold is given up (typed right after the
// release that commits, or arriving while the ungrab is on its way) are typed again through XTEST
// once it is, each press with its release and in their order. A key the taps pass on while the
// interaction is open reaches no one.
//
// Key text comes from xkbcommon, with dead keys and compose sequences (X11ComposeSequence) for the
// keys typed into an interaction.
//
// Modifier changes come from XKB state notifications, which arrive whatever the grabs, as
// flags-changed events; key codes are the engine's, by XKB key name. The keymap is read again, and
// the grabs renewed when their keys or modifiers moved, when the keyboard mapping changes.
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
    static constexpr double watchdogInterval = 0.1;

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
    const std::vector<KeyboardShortcut>& deniedShortcuts() const { return deniedShortcuts_; }
    // Called after each grabbing, when `deniedShortcuts` may have changed.
    void setDeniedShortcutsChanged(std::function<void()> changed) {
        deniedShortcutsChanged_ = std::move(changed);
    }
    // Takes every shortcut again, as if it were new: for after the person freed one.
    void retryShortcuts();
    // Whether any shortcut is grabbed.
    bool hasGrabbedShortcuts() const { return !grabbedKeys_.empty(); }
    // Whether another client held every one of the shortcuts at the last grabbing: then nothing the
    // program intercepts can reach it.
    bool deniesEveryShortcut() const {
        return !shortcuts_.empty() && deniedShortcuts_.size() == shortcuts_.size();
    }
    bool holdsKeyboard() const { return holdsKeyboard_; }
    // The server time of the last key or modifier change delivered to the taps: what a request made
    // on behalf of that key (activating a window) carries.
    xcb_timestamp_t lastEventTime() const { return lastEventTime_; }
    bool isAvailable() const { return keymap_ != nullptr; }
    // Events read from the server that no tap has answered yet.
    std::size_t pendingEventCountForTesting() const { return pending_.size(); }
    // How often the keyboard map was read (once at the start, then after each mapping change).
    std::uint64_t keyboardMapReadsForTesting() const { return keyboardMapReads_; }

private:
    using Tap = EventTapTable::Tap;
    struct GrabbedKey {
        xcb_keycode_t keyCode;
        std::uint16_t modifiers;
        friend bool operator==(const GrabbedKey&, const GrabbedKey&) = default;
    };
    struct PlannedGrab {
        std::size_t shortcut; // index into shortcuts_
        GrabbedKey key;
        friend bool operator==(const PlannedGrab&, const PlannedGrab&) = default;
    };
    // An event read from the server and not yet answered.
    struct PendingEvent {
        Event event;
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        bool isKey = false;
        bool isPress = false;
        xcb_keycode_t x11KeyCode = 0;
        xcb_key_press_event_t key{}; // the key event as the server sent it
        // Whether the key reached this program because it held the keyboard (rather than through a
        // shortcut grab).
        bool cameThroughKeyboardHold = false;
    };

    void setUpExtension();
    bool loadKeymap();
    void freeKeymap();
    void renewGrabs();
    std::vector<PlannedGrab> grabPlan();
    void releaseGrabs();
    bool wantsGrabs() const;
    std::string windowManagerNameFromRoot() const;

    bool dispatch(const xcb_generic_event_t& event);
    void noteSynchronousReplies();
    void handleKey(const xcb_key_press_event_t& key, bool pressed);
    void setTypedText(Event& event, xcb_keycode_t keyCode, bool freshPress);
    void handleStateNotify(const void* notify);
    void handleFocusOut(const xcb_focus_out_event_t& focus);
    void keyboardMappingChanged();

    enum class Passage { swallowed, passed, waiting };
    void deliverPending();
    // `waiting` when no tap can take the event now but one may later (disabled, or off the loop).
    Passage passThroughTaps(Event& event);
    bool deliverable(const Tap& tap) const;
    void answer(const PendingEvent& pending, bool swallowed);
    bool interactionOpen() const;
    // A key the taps did not swallow goes on to where it would have gone without this program.
    void pass(const PendingEvent& pending);
    void retype(const PendingEvent& pending);
    void retypeKeysTypedAfterTheInteraction();
    void sendToFocusedWindow(const PendingEvent& pending);
    void watchdogFired();
    void updateKeyboardHold();
    void forgetKeysUpAtTheServer();
    void releaseKeyboard();
    void reportDisabled(EventType reason);

    std::shared_ptr<const void> connectionOwner_;
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::shared_ptr<RunLoop> runLoop_;
    std::function<std::string()> windowManagerName_;
    std::function<bool()> isInteractionOpen_;
    std::function<void()> noticeSynchronousReply_;
    std::function<void()> deniedShortcutsChanged_;
    Logger log_{LogCategory::shortcutInterception};

    std::uint8_t xkbEventBase_ = 0;
    std::int32_t keyboardDevice_ = -1;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    X11ModifierMasks masks_;
    std::unique_ptr<X11ComposeSequence> compose_;
    bool canRetype_ = false; // the server has XTEST
    bool reportedMissingTest_ = false;
    EventFlags modifierFlags_ = 0;

    EventTapTable taps_;
    std::vector<KeyboardShortcut> shortcuts_;
    std::vector<GrabbedKey> grabbedKeys_;
    std::vector<PlannedGrab> plannedGrabs_;
    std::vector<KeyboardShortcut> deniedShortcuts_;

    std::deque<PendingEvent> pending_;
    bool delivering_ = false;
    std::shared_ptr<Timer> watchdog_;
    std::set<xcb_keycode_t> keysDown_;
    bool holdsKeyboard_ = false;
    // Passed on after the interaction ended, to be typed again once the hold is given up.
    std::vector<PendingEvent> keysTypedAfterTheInteraction_;
    // Keys whose press was (or is to be) typed again and whose release must follow it.
    std::set<xcb_keycode_t> retypedKeysDown_;
    // The ungrab that gave up the hold, until an event shows the server has read it.
    std::uint16_t keyboardReleaseSequence_ = 0;
    bool awaitingKeyboardRelease_ = false;
    xcb_timestamp_t lastEventTime_ = XCB_CURRENT_TIME;
    std::uint16_t keyboardGrabSequence_ = 0;
    bool awaitingKeyboardGrab_ = false; // until an event shows the server has read the grab
    bool reportedRefusedGrab_ = false;
    bool mappingRefreshScheduled_ = false;
    std::uint64_t keyboardMapReads_ = 0;
    std::shared_ptr<Timer> holdCheck_;

    // Run-loop sources and timers do nothing once the system is gone.
    std::shared_ptr<X11EventTapSystem*> lifetime_ = std::make_shared<X11EventTapSystem*>(this);
};

} // namespace wendlo
