#pragma once

#include "platform/Logging.h"
#include "platform/RunLoop.h"
#include "platform/x11/X11FrozenEventQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <xcb/xcb.h>

namespace wendlo {

// The whole keyboard, held by an active grab on the root window while the program has an interaction
// open, so that Escape, the arrows and typed text reach the taps; and where a key the taps pass on
// goes.
//
// The hold is given up once it is no longer wanted and every key that went down during it is up
// again, so that no client sees the release of a key whose press it never saw (the Tab still down
// when Alt is let go); a key that came up unseen is settled by the server's key map. Keys passed on
// after the interaction ended and before the hold is given up (typed right after the release that
// commits, or arriving while the ungrab is on its way) are typed again through XTEST once it is,
// each press with its release and in their order. A key passed on while the interaction is open
// reaches no one. A key that came through a shortcut grab, which takes every key until it comes up,
// is sent to the focused window as a synthetic event, which a few clients (xterm by default) ignore.
//
// Whether a key came through the hold is told by the sequence numbers of the grab and the ungrab
// still on their way: `noteSequence` must see every event before the key's own. While held, the hold
// asks `Hooks::recheck` now and then to look again, since an interaction can end without a key (the
// screen locks). Main thread only.
class X11KeyboardHold {
public:
    struct Hooks {
        // Whether the program has an interaction open that wants every key.
        std::function<bool()> interactionOpen;
        std::function<void()> recheck;
        // After waiting for a reply: xcb may have queued events on the way.
        std::function<void()> synchronousReplies;
    };
    enum class Change { none, held, released, refused };

    X11KeyboardHold(xcb_connection_t* connection, xcb_window_t root, std::shared_ptr<RunLoop> runLoop,
                    Hooks hooks);
    ~X11KeyboardHold();
    X11KeyboardHold(const X11KeyboardHold&) = delete;
    X11KeyboardHold& operator=(const X11KeyboardHold&) = delete;

    // Listens for the root's focus changes, which tell when a grab of ours ends (other masks of this
    // connection on the root stay), and looks for XTEST.
    void start();

    // Every event the connection receives, before it is handled.
    void noteSequence(const xcb_generic_event_t& event);
    // Whether a key arriving now came through the hold rather than a shortcut grab.
    bool keysComeThroughTheHold() const;
    // Notes a key going down or up; answers whether a press repeats a key already down.
    bool noteKey(xcb_keycode_t keyCode, bool pressed);

    bool holds() const { return holds_; }
    // Takes or gives up the hold as `wanted` says, once it can. `refused`: another client holds the
    // keyboard (logged once).
    Change update(bool wanted);
    // Answers whether the event tells that the server broke the hold (an XKB grab-breaking action).
    bool noteFocusOut(const xcb_focus_out_event_t& focus);
    // A key the taps did not swallow goes on to where it would have gone without this program.
    void pass(const X11PendingEvent& pending);
    void release();

private:
    void retype(const X11PendingEvent& pending);
    void retypeKeysTypedAfterTheInteraction();
    void sendToFocusedWindow(const X11PendingEvent& pending);
    void forgetKeysUpAtTheServer();
    void stopRechecking();

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::shared_ptr<RunLoop> runLoop_;
    Hooks hooks_;
    Logger log_{LogCategory::shortcutInterception};
    bool canRetype_ = false; // the server has XTEST
    bool reportedMissingTest_ = false;
    bool reportedRefusedGrab_ = false;

    bool holds_ = false;
    std::set<xcb_keycode_t> keysDown_;
    // Passed on after the interaction ended, to be typed again once the hold is given up.
    std::vector<X11PendingEvent> keysTypedAfterTheInteraction_;
    // Keys whose press was (or is to be) typed again and whose release must follow it.
    std::set<xcb_keycode_t> retypedKeysDown_;
    // The grab, and the ungrab that gave up the hold, until an event shows the server has read it.
    std::uint16_t grabSequence_ = 0;
    bool awaitingGrab_ = false;
    std::uint16_t releaseSequence_ = 0;
    bool awaitingRelease_ = false;
    std::shared_ptr<Timer> recheck_;

    // The recheck timer does nothing once the hold is gone.
    std::shared_ptr<X11KeyboardHold*> lifetime_ = std::make_shared<X11KeyboardHold*>(this);
};

} // namespace wendlo
