#pragma once

#include "platform/EventTap.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "switcher/KeyCodeSet.h"
#include "switcher/SwitcherInteractionStateMachine.h"
#include "switcher/SwitcherProtocols.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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
// session switch, screen lock) exist exactly while the tap is installed; they hold the interceptor
// weakly. Destroying the interceptor with its tap still installed tears the tap down quietly, so that
// the system never calls back into a dead object.
class GlobalShortcutInterceptor {
public:
    GlobalShortcutInterceptor(std::shared_ptr<SwitcherSessionDriving> sessionDriver,
                              std::shared_ptr<LauncherSessionDriving> launcherSessionDriver,
                              std::shared_ptr<PreferencesProviding> preferencesProvider,
                              std::shared_ptr<EventTapSystem> eventTaps, std::shared_ptr<RunLoop> mainRunLoop,
                              std::shared_ptr<Workspace> workspace,
                              std::shared_ptr<NotificationCenter> distributedNotificationCenter);
    ~GlobalShortcutInterceptor();
    GlobalShortcutInterceptor(const GlobalShortcutInterceptor&) = delete;
    GlobalShortcutInterceptor& operator=(const GlobalShortcutInterceptor&) = delete;

    // True when a tap is installed afterwards (also when one already was). Fails without
    // Accessibility trust; the caller retries.
    bool installEventTap();
    // Removes the tap, if any, and resets the interaction.
    void removeEventTap();
    // Cancels the switcher session and the launcher and returns to idle, logging the reason.
    void resetInteractionState(std::string_view reason);

    // The installed tap, for the application's activation sweep.
    const std::optional<EventTapHandle>& eventTap() const { return eventTap_; }
    SwitcherInteractionStateMachine::State interactionState() const { return interactionStateMachine_.state; }
    bool holdModifierIsPressed() const { return holdModifier_ && holdModifier_->isPressed; }
    const KeyCodeSet& keyCodesWithConsumedKeyDown() const { return keyCodesWithConsumedKeyDown_; }

    // The tap's callback, with the interceptor as its user info. Answers null to swallow the event; an
    // event with a null user info, of an unknown type, or absent passes through untouched.
    static Event* tapCallback(EventTapProxy proxy, EventType type, Event* event, void* userInfo);

private:
    bool handleTapEvent(EventType type, const Event* event);
    bool handleKeyUp(const Event& event);
    void handleFlagsChanged(const Event& event);
    void handleTapDisabled(EventType type);
    bool handleKeyDown(const Event& event);
    bool keyDownIsSwallowed(std::int64_t keyCode, EventFlags flags, const Event& event, bool isAutorepeat);
    bool handleKeyDownForLauncher(std::int64_t keyCode, EventFlags flags, const Event& event,
                                  bool isAutorepeat);
    bool handleKeyDownForSwitcher(std::int64_t keyCode, EventFlags flags);
    std::optional<SwitcherInteractionEvent> interactionEvent(std::int64_t keyCode, EventFlags flags) const;
    void perform(const SwitcherInteractionAction& action);
    void routeKeyToLauncher(std::int64_t keyCode, const Event& event, bool isAutorepeat);
    bool wasConsumed(std::int64_t keyCode) const { return keyCodesWithConsumedKeyDown_.contains(keyCode); }
    EventFlags holdModifierMask() const;
    // The hold modifier as seen now: when that differs from what was known (or nothing was), the state
    // machine hears of the press or release.
    void observeHoldModifier(EventFlags mask, bool isPressed);
    bool holdModifierStateIsKnown(EventFlags mask) const {
        return holdModifier_ && holdModifier_->mask == mask;
    }
    void clearInteraction();
    void endLauncherIfOpen();
    void installInterruptionObservers();
    void removeInterruptionObservers();
    void tearDownTap();

    std::shared_ptr<SwitcherSessionDriving> sessionDriver_;
    std::shared_ptr<LauncherSessionDriving> launcherSessionDriver_;
    std::shared_ptr<PreferencesProviding> preferencesProvider_;
    std::shared_ptr<EventTapSystem> eventTaps_;
    std::shared_ptr<RunLoop> mainRunLoop_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<NotificationCenter> distributedNotificationCenter_;
    Logger log_{LogCategory::shortcutInterception};
    SwitcherInteractionStateMachine interactionStateMachine_;
    std::optional<EventTapHandle> eventTap_;
    std::shared_ptr<RunLoopSource> eventTapRunLoopSource_;
    // The last state of the hold modifier the tap saw, and the modifier it was seen for.
    struct HoldModifierObservation {
        EventFlags mask = 0;
        bool isPressed = false;
    };
    std::optional<HoldModifierObservation> holdModifier_;
    KeyCodeSet keyCodesWithConsumedKeyDown_;
    std::vector<NotificationObservationToken> workspaceInterruptionObservationTokens_;
    std::vector<NotificationObservationToken> distributedInterruptionObservationTokens_;
    // The interruption handlers hold this weakly; it dies with the interceptor.
    std::shared_ptr<GlobalShortcutInterceptor*> lifetime_ =
        std::make_shared<GlobalShortcutInterceptor*>(this);
};

} // namespace wendlo
