#pragma once

#include "platform/EventTap.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "switcher/EventTapInstallation.h"
#include "switcher/GestureRouter.h"
#include "switcher/InterruptionObservers.h"
#include "switcher/KeyFates.h"
#include "switcher/SwitcherProtocols.h"

#include <memory>
#include <optional>
#include <string_view>

namespace wendlo {

// Watches the keyboard of the whole login session through an event tap and turns it into switcher and
// launcher gestures. Keys that belong to a gesture are swallowed, and so is the key-up (and every
// auto-repeat) of each swallowed key-down; every other key passes untouched. The preferences are read
// afresh for every event that needs them, so a settings change applies at the next key.
//
// What reaches the focused application stays well formed, per key: a key whose key-down reached it
// always gets its key-up (only its auto-repeats may be swallowed while a gesture is under way), and a
// key whose key-down was swallowed has its auto-repeats and key-up swallowed too. Both hold across
// resets, the tap being disabled and re-enabled, and the tap being removed and installed again: the
// fate of a key-down is forgotten only at its key-up, or at the next fresh key-down of that key (which
// shows that its key-up went by unseen).
//
// The hold modifier's state is known only from what the tap saw. After a reset, a tap removal or a
// change of the hold modifier preference it is unknown, and it is taken from the next event's own
// flags (after a disabled tap, from the session's combined flags): never assumed released.
//
// Main thread only. The tap's callback carries out the resulting actions before it answers, a
// beginning session's window enumeration included. The interruption observers (sleep, screens sleep,
// session switch, screen lock) exist exactly while the tap is installed, and die with the interceptor.
// Destroying the interceptor with its tap still installed tears the tap down quietly, so that
// the system never calls back into a dead object.
//
// It puts four pieces together: the tap's installation (`EventTapInstallation`), the interruption
// observers (`InterruptionObservers`), the fates of the keys (`KeyFates`) and the gestures
// (`GestureRouter`); it reads each event and hands it to them.
class GlobalShortcutInterceptor {
public:
    GlobalShortcutInterceptor(std::shared_ptr<SwitcherSessionDriving> sessionDriver,
                              std::shared_ptr<LauncherSessionDriving> launcherSessionDriver,
                              std::shared_ptr<PreferencesProviding> preferencesProvider,
                              std::shared_ptr<EventTapSystem> eventTaps, std::shared_ptr<RunLoop> mainRunLoop,
                              std::shared_ptr<Workspace> workspace,
                              std::shared_ptr<NotificationCenter> distributedNotificationCenter);
    GlobalShortcutInterceptor(const GlobalShortcutInterceptor&) = delete;
    GlobalShortcutInterceptor& operator=(const GlobalShortcutInterceptor&) = delete;

    // True when a tap is installed afterwards (also when one already was). Fails without
    // Accessibility trust; the caller retries.
    bool installEventTap();
    // Removes the tap, if any, and resets the interaction.
    void removeEventTap();
    // Cancels the switcher session and the launcher and returns to idle, logging the reason.
    void resetInteractionState(std::string_view reason) { gestures_.resetInteraction(reason); }

    // The installed tap, for the application's activation sweep.
    const std::optional<EventTapHandle>& eventTap() const { return installation_.tap(); }
    SwitcherInteractionStateMachine::State interactionState() const { return gestures_.interactionState(); }
    bool holdModifierIsPressed() const { return gestures_.holdModifierIsPressed(); }
    const KeyCodeSet& keyCodesWithConsumedKeyDown() const { return keyFates_.swallowedKeyDowns(); }

    // The tap's callback, with the interceptor as its user info. Answers null to swallow the event; an
    // event with a null user info, of an unknown type, or absent passes through untouched.
    static Event* tapCallback(EventTapProxy proxy, EventType type, Event* event, void* userInfo);

private:
    bool handleTapEvent(EventType type, const Event* event);
    bool keyDownIsSwallowed(const Event& event);
    std::int64_t keyCode(const Event& event) const {
        return eventTaps_->integerValueField(event, EventField::keyboardEventKeycode);
    }

    std::shared_ptr<EventTapSystem> eventTaps_;
    std::shared_ptr<RunLoop> mainRunLoop_;
    Logger log_{LogCategory::shortcutInterception};
    GestureRouter gestures_;
    KeyFates keyFates_;
    EventTapInstallation installation_;
    // Declared last, so that it stops first: no interruption reaches the pieces above once they go.
    InterruptionObservers interruptionObservers_;
};

} // namespace wendlo
