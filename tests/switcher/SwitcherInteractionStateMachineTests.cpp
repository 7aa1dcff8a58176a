/*
 * Tests the switcher's state machine in two ways. One test puts a fresh machine into each state,
 * feeds it one event and compares the new state, the action and whether the event is swallowed
 * with a complete table. The other plays event sequences through one machine, so the state left by
 * each event shapes the next output. The table is built from a shared event list, whose positions
 * also serve as keys for proving that no state and event pair is missing or repeated.
 */
#include "switcher/SwitcherInteractionStateMachine.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wendlo {
namespace {

using State = SwitcherInteractionStateMachine::State;
using Event = SwitcherInteractionEvent;
using Action = SwitcherInteractionAction;
using Direction = SwitcherSelectionDirection;

// One transition: handling the event in the before state must leave the after state and return
// this action and consume flag.
struct Row {
    State before;
    Event event;
    State after;
    Action action;
    bool consumes;
};

std::string describe(State state) {
    // Indexed by the enum's numeric value, so the order here must follow the declaration order of
    // State or failure messages name the wrong state.
    constexpr const char* names[] = {"idle", "armed", "sessionActive", "sessionCancelled"};
    return names[static_cast<int>(state)];
}

// Events with a payload are listed once per payload value, because the response can depend on it.
// A new event kind needs an entry here as well as rows in the table, since the coverage check
// counts against this list.
const std::vector<Event> everyEvent = {
    Event::holdModifierPressed(),
    Event::holdModifierReleased(),
    Event::cancelKeyPressed(),
    Event::triggerKeyPressed(false),
    Event::triggerKeyPressed(true),
    Event::sameApplicationKeyPressed(false),
    Event::sameApplicationKeyPressed(true),
    Event::arrowKeyPressed(Direction::left),
    Event::arrowKeyPressed(Direction::right),
    Event::arrowKeyPressed(Direction::up),
    Event::arrowKeyPressed(Direction::down),
    Event::sessionDidNotBegin(),
    Event::interactionReset(),
};

// Every state against every event: 4 x 13 rows.
std::vector<Row> transitionTable() {
    const Action none = Action::none();
    std::vector<Row> rows;
    // Idle reacts to the modifier press alone. Trigger, cancel and arrow keys pass through
    // unswallowed while the modifier is not held.
    for (const Event& event : everyEvent) {
        const bool press = event.kind == Event::Kind::holdModifierPressed;
        rows.push_back({State::idle, event, press ? State::armed : State::idle, none, false});
    }
    // A reset goes back to idle without an action, even from an open session, so the machine
    // itself does not ask for a cancel or a commit here.
    for (const State other : {State::armed, State::sessionActive, State::sessionCancelled}) {
        rows.push_back({other, Event::interactionReset(), State::idle, none, false});
    }
    // A begin that opened no session re-arms; the key that asked for it stays swallowed by its own step.
    rows.push_back({State::sessionActive, Event::sessionDidNotBegin(), State::armed, none, false});
    // Armed and cancelled behave alike: both wait with the modifier held, let cancel and arrow
    // keys through, and open a session on either trigger. They contribute 12 rows each.
    for (const State waiting : {State::armed, State::sessionCancelled}) {
        rows.push_back({waiting, Event::sessionDidNotBegin(), waiting, none, false});
        rows.push_back({waiting, Event::holdModifierPressed(), waiting, none, false});
        rows.push_back({waiting, Event::holdModifierReleased(), State::idle, none, false});
        rows.push_back({waiting, Event::cancelKeyPressed(), waiting, none, false});
        for (const bool reverse : {false, true}) {
            rows.push_back({waiting, Event::triggerKeyPressed(reverse), State::sessionActive,
                            Action::beginSession(reverse), true});
            rows.push_back({waiting, Event::sameApplicationKeyPressed(reverse), State::sessionActive,
                            Action::beginSameApplicationSession(reverse), true});
        }
        for (const Direction direction :
             {Direction::left, Direction::right, Direction::up, Direction::down}) {
            rows.push_back({waiting, Event::arrowKeyPressed(direction), waiting, none, false});
        }
    }
    rows.push_back({State::sessionActive, Event::holdModifierPressed(), State::sessionActive, none, false});
    // Releasing the modifier commits, yet the release itself is not swallowed, unlike the key
    // presses that drive an open session.
    rows.push_back(
        {State::sessionActive, Event::holdModifierReleased(), State::idle, Action::commitSession(), false});
    // Cancelling leads to sessionCancelled and not to idle, so the next trigger can open a new
    // session although the modifier was never released.
    rows.push_back({State::sessionActive, Event::cancelKeyPressed(), State::sessionCancelled,
                    Action::cancelSession(), true});
    for (const bool reverse : {false, true}) {
        // With a session open, both trigger keys mean the same step: reverse gives -1, otherwise
        // +1. The same-application key does not narrow a session that is already running.
        const Action step = Action::advanceSelection(reverse ? -1 : +1);
        rows.push_back(
            {State::sessionActive, Event::triggerKeyPressed(reverse), State::sessionActive, step, true});
        rows.push_back({State::sessionActive, Event::sameApplicationKeyPressed(reverse), State::sessionActive,
                        step, true});
    }
    for (const Direction direction : {Direction::left, Direction::right, Direction::up, Direction::down}) {
        rows.push_back({State::sessionActive, Event::arrowKeyPressed(direction), State::sessionActive,
                        Action::moveSelection(direction), true});
    }
    return rows;
}

TEST(SwitcherInteractionStateMachine, FollowsTheTransitionTableForEveryStateAndEvent) {
    const std::vector<Row> rows = transitionTable();
    std::set<std::pair<int, std::size_t>> covered;
    for (const Row& row : rows) {
        SwitcherInteractionStateMachine machine;
        // The state is assigned directly, so a row does not depend on the events that would
        // normally lead there.
        machine.state = row.before;
        const SwitcherInteractionOutput output = machine.handle(row.event);
        // The position in everyEvent stands for the event in the coverage set. An event absent
        // from the list would get the index one past its end, 13.
        const auto eventIndex = static_cast<std::size_t>(
            std::find(everyEvent.begin(), everyEvent.end(), row.event) - everyEvent.begin());
        const std::string where = describe(row.before) + " / event " + std::to_string(eventIndex);
        EXPECT_EQ(machine.state, row.after) << where;
        EXPECT_EQ(output.action, row.action) << where;
        EXPECT_EQ(output.consumesEvent, row.consumes) << where;
        covered.insert({static_cast<int>(row.before), eventIndex});
    }
    // Four states times 13 events gives 52 distinct pairs. A forgotten pair makes the set smaller
    // than that, while a duplicated row leaves the set unchanged but makes rows larger, which the
    // second check catches.
    EXPECT_EQ(covered.size(), 4 * everyEvent.size()) << "the table must cover every state and event once";
    EXPECT_EQ(rows.size(), covered.size());
}

TEST(SwitcherInteractionStateMachine, StartsIdle) {
    EXPECT_EQ(SwitcherInteractionStateMachine().state, State::idle);
}

// Outputs are compared as a whole vector, so a case needs exactly one output for each event,
// including the quiet ones.
struct GestureCase {
    const char* name;
    std::vector<Event> events;
    std::vector<SwitcherInteractionOutput> outputs;
};

TEST(SwitcherInteractionStateMachine, GesturesYieldTheirActionsInOrder) {
    // The output of an event that asks for nothing and is passed on.
    const SwitcherInteractionOutput quiet{Action::none(), false};
    // In the second case the press arms quietly, the first trigger begins, the next one advances
    // by +1 and the release commits. After a cancel, a second cancel and the release are both
    // quiet, because no session is left to close or commit.
    const std::vector<GestureCase> cases = {
        {"trigger alone", {Event::triggerKeyPressed(false)}, {quiet}},
        {"modifier, trigger, trigger, release",
         {Event::holdModifierPressed(), Event::triggerKeyPressed(false), Event::triggerKeyPressed(false),
          Event::holdModifierReleased()},
         {quiet,
          {Action::beginSession(false), true},
          {Action::advanceSelection(+1), true},
          {Action::commitSession(), false}}},
        {"cancelled session reopens without releasing",
         {Event::holdModifierPressed(), Event::triggerKeyPressed(false), Event::cancelKeyPressed(),
          Event::triggerKeyPressed(false)},
         {quiet,
          {Action::beginSession(false), true},
          {Action::cancelSession(), true},
          {Action::beginSession(false), true}}},
        {"release after cancel commits nothing",
         {Event::holdModifierPressed(), Event::triggerKeyPressed(true), Event::cancelKeyPressed(),
          Event::cancelKeyPressed(), Event::holdModifierReleased()},
         {quiet, {Action::beginSession(true), true}, {Action::cancelSession(), true}, quiet, quiet}},
        {"same-application key steps an open session",
         {Event::holdModifierPressed(), Event::triggerKeyPressed(false),
          Event::sameApplicationKeyPressed(true)},
         {quiet, {Action::beginSession(false), true}, {Action::advanceSelection(-1), true}}},
    };
    for (const GestureCase& gesture : cases) {
        // Each gesture starts with a new idle machine, which then lives through the whole
        // sequence.
        SwitcherInteractionStateMachine machine;
        std::vector<SwitcherInteractionOutput> outputs;
        for (const Event& event : gesture.events) {
            outputs.push_back(machine.handle(event));
        }
        EXPECT_EQ(outputs, gesture.outputs) << gesture.name;
    }
}

} // namespace
} // namespace wendlo
