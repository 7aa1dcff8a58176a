#pragma once

#include "platform/EventTap.h"
#include "switcher/SwitcherInteractionStateMachine.h"
#include "switcher/SwitcherRecords.h"

#include <cstdint>
#include <optional>

namespace wendlo {

// What a key-down means to the switcher's gesture with these preferences: the configured trigger key,
// whatever the key's own meaning; the key left of 1 while the hold modifier is down and
// same-application cycling is on; Escape; the four arrows. Shift turns the trigger and the key left
// of 1 the other way when reverse cycling is on. Nothing for every other key. Pure: whether the event
// starts, steps or ends a session is the state machine's to say.
std::optional<SwitcherInteractionEvent> switcherInteractionEvent(std::int64_t keyCode, EventFlags flags,
                                                                 const SwitcherPreferences& preferences,
                                                                 bool holdModifierIsPressed);

} // namespace wendlo
