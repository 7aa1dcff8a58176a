#pragma once

#include "switcher/SwitcherRecords.h"

namespace wendlo {

// What a relevant keyboard event means to the switcher, as the shortcut interceptor sees it; and the
// two outcomes the interceptor reports back: a begin action that opened no session, and a reset of
// the interaction (sleep, screen lock, session switch, the tap removed).
struct SwitcherInteractionEvent {
    enum class Kind {
        holdModifierPressed,
        holdModifierReleased,
        cancelKeyPressed,
        triggerKeyPressed,
        sameApplicationKeyPressed,
        arrowKeyPressed,
        sessionDidNotBegin,
        interactionReset,
    };

    Kind kind = Kind::holdModifierPressed;
    bool reverse = false; // trigger and same-application keys
    SwitcherSelectionDirection direction = SwitcherSelectionDirection::left; // arrow keys

    static SwitcherInteractionEvent holdModifierPressed() { return {Kind::holdModifierPressed}; }
    static SwitcherInteractionEvent holdModifierReleased() { return {Kind::holdModifierReleased}; }
    static SwitcherInteractionEvent cancelKeyPressed() { return {Kind::cancelKeyPressed}; }
    static SwitcherInteractionEvent triggerKeyPressed(bool reverse) {
        return {Kind::triggerKeyPressed, reverse};
    }
    static SwitcherInteractionEvent sameApplicationKeyPressed(bool reverse) {
        return {Kind::sameApplicationKeyPressed, reverse};
    }
    static SwitcherInteractionEvent arrowKeyPressed(SwitcherSelectionDirection direction) {
        return {Kind::arrowKeyPressed, false, direction};
    }
    static SwitcherInteractionEvent sessionDidNotBegin() { return {Kind::sessionDidNotBegin}; }
    static SwitcherInteractionEvent interactionReset() { return {Kind::interactionReset}; }
    friend bool operator==(const SwitcherInteractionEvent&, const SwitcherInteractionEvent&) = default;
};

// What the interceptor must do on the switcher session; each kind but `none` is the
// `SwitcherSessionDriving` operation of the same name.
struct SwitcherInteractionAction {
    enum class Kind {
        none,
        beginSession,
        beginSameApplicationSession,
        advanceSelection,
        moveSelection,
        commitSession,
        cancelSession,
    };

    Kind kind = Kind::none;
    bool reverse = false;                                                    // the begin actions
    int step = 0;                                                            // advanceSelection
    SwitcherSelectionDirection direction = SwitcherSelectionDirection::left; // moveSelection

    static SwitcherInteractionAction none() { return {}; }
    static SwitcherInteractionAction beginSession(bool reverse) { return {Kind::beginSession, reverse}; }
    static SwitcherInteractionAction beginSameApplicationSession(bool reverse) {
        return {Kind::beginSameApplicationSession, reverse};
    }
    static SwitcherInteractionAction advanceSelection(int step) {
        return {Kind::advanceSelection, false, step};
    }
    static SwitcherInteractionAction moveSelection(SwitcherSelectionDirection direction) {
        return {Kind::moveSelection, false, 0, direction};
    }
    static SwitcherInteractionAction commitSession() { return {Kind::commitSession}; }
    static SwitcherInteractionAction cancelSession() { return {Kind::cancelSession}; }
    friend bool operator==(const SwitcherInteractionAction&, const SwitcherInteractionAction&) = default;
};

struct SwitcherInteractionOutput {
    SwitcherInteractionAction action;
    bool consumesEvent = false; // the key event must not reach the focused application
    friend bool operator==(const SwitcherInteractionOutput&, const SwitcherInteractionOutput&) = default;
};

// The meaning of a keyboard gesture, free of side effects besides its own state. Total: every state
// accepts every event, and every change of state is the answer to an event: a begin that opened no
// session re-arms (`sessionDidNotBegin`, so the next trigger press tries again), a reset returns to
// `idle` from anywhere. Neither of those two consumes anything nor asks for an action.
struct SwitcherInteractionStateMachine {
    enum class State { idle, armed, sessionActive, sessionCancelled };

    State state = State::idle;

    SwitcherInteractionOutput handle(const SwitcherInteractionEvent& event);

private:
    SwitcherInteractionOutput handleWhileArmedOrCancelled(const SwitcherInteractionEvent& event);
    SwitcherInteractionOutput handleDuringSession(const SwitcherInteractionEvent& event);
};

} // namespace wendlo
