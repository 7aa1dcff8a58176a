#pragma once

#include "platform/EventTap.h"
#include "platform/Logging.h"
#include "switcher/SwitcherInteractionStateMachine.h"
#include "switcher/SwitcherProtocols.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace wendlo {

// Turns the keyboard the tap sees into switcher and launcher gestures, and says which key-downs belong
// to one and must not reach the focused application. While the launcher is open it takes every key
// but those held with Command or Control; Option-Space opens it whatever the hold modifier is, unless
// a switcher session is open; every other key-down is the switcher's, whose meaning the state
// machine gives, and while a session is open every key-down but those with Command or Control
// (beside the hold modifier) is swallowed. The preferences are read afresh for every event that needs
// them, so a settings change applies at the next key.
//
// The hold modifier's state is known only from what the tap reported. After a reset, an ended
// interaction or a change of the hold modifier preference it is unknown, and it is taken from the next
// event's own flags (after a disabled tap, from the modifiers held then): never assumed released.
//
// The resulting actions are carried out before an answer is given, a beginning session's window
// enumeration included. Main thread only.
class GestureRouter {
public:
    // A key-down as the tap saw it. `keyDownWasSwallowed` matters for an auto-repeat only: its press's
    // key-down was swallowed, and a repeat let through would hand the application a key-down whose
    // key-up never comes.
    struct KeyDown {
        std::int64_t keyCode = 0;
        EventFlags flags = 0;
        bool isAutorepeat = false;
        bool keyDownWasSwallowed = false;
    };

    GestureRouter(std::shared_ptr<SwitcherSessionDriving> sessionDriver,
                  std::shared_ptr<LauncherSessionDriving> launcherSessionDriver,
                  std::shared_ptr<PreferencesProviding> preferencesProvider,
                  std::shared_ptr<EventTapSystem> eventTaps);

    // True when the key-down belongs to a gesture. `event` is the key-down itself, for the text it types.
    bool keyDownIsSwallowed(const KeyDown& keyDown, const Event& event);
    // A change of the modifiers held: the hold modifier may have gone down or up.
    void modifiersChanged(EventFlags flags);
    // The tap was off, and keys may have gone up and down unseen; `heldModifiers` are the ones held now.
    // A hold modifier released meanwhile ends the interaction without committing.
    void tapWasDisabled(EventFlags heldModifiers);
    // Cancels the switcher session and the launcher and returns to idle, logging the reason.
    void resetInteraction(std::string_view reason);
    // The same without a log line, for the tap going away.
    void endInteraction();

    SwitcherInteractionStateMachine::State interactionState() const { return interactionStateMachine_.state; }
    bool holdModifierIsPressed() const { return holdModifier_ && holdModifier_->isPressed; }

private:
    bool launcherKeyDownIsSwallowed(const KeyDown& keyDown, const Event& event);
    void routeKeyToLauncher(const KeyDown& keyDown, const Event& event);
    bool switcherKeyDownIsSwallowed(const KeyDown& keyDown);
    void perform(const SwitcherInteractionAction& action);
    EventFlags holdModifierMask() const;
    // The hold modifier as seen now: when that differs from what was known (or nothing was), the state
    // machine hears of the press or release.
    void observeHoldModifier(EventFlags mask, bool isPressed);
    bool holdModifierStateIsKnown(EventFlags mask) const {
        return holdModifier_ && holdModifier_->mask == mask;
    }
    void endLauncherIfOpen();

    std::shared_ptr<SwitcherSessionDriving> sessionDriver_;
    std::shared_ptr<LauncherSessionDriving> launcherSessionDriver_;
    std::shared_ptr<PreferencesProviding> preferencesProvider_;
    std::shared_ptr<EventTapSystem> eventTaps_;
    Logger log_{LogCategory::shortcutInterception};
    SwitcherInteractionStateMachine interactionStateMachine_;
    // The last state of the hold modifier the tap saw, and the modifier it was seen for.
    struct HoldModifierObservation {
        EventFlags mask = 0;
        bool isPressed = false;
    };
    std::optional<HoldModifierObservation> holdModifier_;
};

} // namespace wendlo
