/*
 * Turns keyboard events into session actions, with the current state as its sole memory. The entry
 * point deals with resets and the idle state itself and passes other events to one handler for
 * armed or cancelled and one for a running session. Each answer pairs an action with whether the
 * key is swallowed. The hold modifier's press must be reported before a trigger key can begin
 * anything.
 */
#include "switcher/SwitcherInteractionStateMachine.h"

namespace wendlo {
namespace {

using Event = SwitcherInteractionEvent::Kind;
using Action = SwitcherInteractionAction;

int stepFor(bool reverse) {
    return reverse ? -1 : +1;
}

} // namespace

SwitcherInteractionOutput SwitcherInteractionStateMachine::handle(const SwitcherInteractionEvent& event) {
    // Checked before the state, so it works from anywhere. The answer carries no cancelSession, so
    // the caller must end an open session itself.
    if (event.kind == Event::interactionReset) {
        state = State::idle;
        return {Action::none(), false};
    }
    switch (state) {
    case State::idle:
        if (event.kind == Event::holdModifierPressed) {
            state = State::armed;
        }
        return {Action::none(), false};
    case State::armed:
    case State::sessionCancelled:
        return handleWhileArmedOrCancelled(event);
    case State::sessionActive:
        return handleDuringSession(event);
    }
    return {Action::none(), false};
}

// A cancelled session behaves as armed: the next trigger opens a new session.
SwitcherInteractionOutput
SwitcherInteractionStateMachine::handleWhileArmedOrCancelled(const SwitcherInteractionEvent& event) {
    switch (event.kind) {
    case Event::triggerKeyPressed:
        // The session counts as active before the caller has opened it. If none opens, the caller
        // must report sessionDidNotBegin, or the next trigger would advance a session that does
        // not exist.
        state = State::sessionActive;
        return {Action::beginSession(event.reverse), true};
    case Event::sameApplicationKeyPressed:
        state = State::sessionActive;
        return {Action::beginSameApplicationSession(event.reverse), true};
    case Event::holdModifierReleased:
        state = State::idle;
        return {Action::none(), false};
    case Event::holdModifierPressed:
    case Event::cancelKeyPressed:
    case Event::arrowKeyPressed:
    case Event::sessionDidNotBegin:
    case Event::interactionReset:
        return {Action::none(), false};
    }
    return {Action::none(), false};
}

SwitcherInteractionOutput
SwitcherInteractionStateMachine::handleDuringSession(const SwitcherInteractionEvent& event) {
    switch (event.kind) {
    case Event::triggerKeyPressed:
    case Event::sameApplicationKeyPressed:
        // Either key steps through the running session, whichever one began it: reverse gives -1,
        // otherwise +1.
        return {Action::advanceSelection(stepFor(event.reverse)), true};
    case Event::arrowKeyPressed:
        return {Action::moveSelection(event.direction), true};
    case Event::holdModifierReleased:
        state = State::idle;
        // Letting go of the hold modifier commits, yet the release itself is not consumed.
        return {Action::commitSession(), false};
    case Event::holdModifierPressed:
        return {Action::none(), false};
    case Event::cancelKeyPressed:
        state = State::sessionCancelled;
        return {Action::cancelSession(), true};
    case Event::sessionDidNotBegin:
        state = State::armed;
        return {Action::none(), false};
    case Event::interactionReset:
        state = State::idle;
        return {Action::none(), false};
    }
    return {Action::none(), false};
}

} // namespace wendlo
