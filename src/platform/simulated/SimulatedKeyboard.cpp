/*
 * Turns key presses into posted events while tracking which keys are down and which modifier flags
 * are set. The calls that take a name look up its key code and pass it to the overload that takes
 * a code. Both kinds of event read the shared modifier flags, so those are updated before posting.
 */
#include "platform/simulated/SimulatedKeyboard.h"

#include "platform/simulated/KeyboardLayout.h"

#include <algorithm>

namespace wendlo {

SimulatedKeyboard::SimulatedKeyboard(std::shared_ptr<SimulatedEventSystem> events,
                                     std::shared_ptr<SimulatedRunLoop> runLoop)
    : events_(std::move(events)), runLoop_(std::move(runLoop)) {}

bool SimulatedKeyboard::press(std::string_view key) {
    const auto keyCode = KeyboardLayout::keyCode(key);
    if (keyCode) {
        press(*keyCode);
    }
    return keyCode.has_value();
}

bool SimulatedKeyboard::release(std::string_view key) {
    const auto keyCode = KeyboardLayout::keyCode(key);
    if (keyCode) {
        release(*keyCode);
    }
    return keyCode.has_value();
}

bool SimulatedKeyboard::type(std::string_view key) {
    // An unknown name fails in the press, so the release is not tried.
    return press(key) && release(key);
}

bool SimulatedKeyboard::repeat(std::string_view key) {
    const auto keyCode = KeyboardLayout::keyCode(key);
    return keyCode && repeat(*keyCode);
}

bool SimulatedKeyboard::hold(std::string_view key, double seconds) {
    const auto keyCode = KeyboardLayout::keyCode(key);
    if (!keyCode) {
        return false;
    }
    hold(*keyCode, seconds);
    return true;
}

// Repeats fall at 0.5 s, then every 0.083 s. Holding for 0.6 s repeats at 0.5 and 0.583, stops
// because 0.666 is too late, lets the last 0.017 s pass and releases. A repeat due exactly at the
// end is still sent.
void SimulatedKeyboard::hold(std::int64_t keyCode, double seconds) {
    press(keyCode);
    double elapsed = 0;
    // Each repeat's time is computed from its number, not summed: a sum stops growing once the
    // interval falls below the precision of a long duration.
    for (std::int64_t count = 0;; ++count) {
        const double next = initialRepeatDelay + static_cast<double>(count) * repeatInterval;
        if (next > seconds) {
            break;
        }
        runLoop_->advance(next - elapsed);
        elapsed = next;
        // Does nothing for a modifier, or when work run by the advance has already released the
        // key; the time passes all the same.
        repeat(keyCode);
    }
    // With no repeat sent, this is the whole duration. A negative one counts as zero.
    runLoop_->advance(std::max(seconds - elapsed, 0.0));
    release(keyCode);
}

void SimulatedKeyboard::press(std::int64_t keyCode) {
    // The flag is zero for a key that is not a modifier, which then takes the key-down path.
    if (const EventFlags flag = KeyboardLayout::modifierFlag(keyCode)) {
        keysDown_.insert(keyCode);
        modifierFlags_ |= flag;
        postFlagsChanged(keyCode);
        return;
    }
    keysDown_.insert(keyCode);
    postKey(EventTypeCode::keyDown, keyCode, false);
}

void SimulatedKeyboard::release(std::int64_t keyCode) {
    if (const EventFlags flag = KeyboardLayout::modifierFlag(keyCode)) {
        keysDown_.erase(keyCode);
        // Cleared before posting, so the event shows the flags left after the release.
        modifierFlags_ &= ~flag;
        postFlagsChanged(keyCode);
        return;
    }
    keysDown_.erase(keyCode);
    postKey(EventTypeCode::keyUp, keyCode, false);
}

bool SimulatedKeyboard::repeat(std::int64_t keyCode) {
    if (!keysDown_.contains(keyCode) || KeyboardLayout::modifierFlag(keyCode)) {
        return false;
    }
    postKey(EventTypeCode::keyDown, keyCode, true);
    return true;
}

void SimulatedKeyboard::postKey(EventType type, std::int64_t keyCode, bool isAutorepeat) {
    Event event;
    event.type = type;
    event.flags = modifierFlags_ | KeyboardLayout::intrinsicFlags(keyCode) | EventFlag::nonCoalesced;
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    event.setIntegerField(EventField::keyboardEventAutorepeat, isAutorepeat ? 1 : 0);
    // The text depends on the held modifiers only; the key's intrinsic flags go into the event's
    // flags alone.
    const std::u16string text = KeyboardLayout::text(keyCode, modifierFlags_);
    // Text longer than the event's fixed buffer is cut to fit.
    event.unicodeLength = std::min(text.size(), event.unicodeString.size());
    std::copy_n(text.begin(), event.unicodeLength, event.unicodeString.begin());
    events_->post(event);
}

void SimulatedKeyboard::postFlagsChanged(std::int64_t keyCode) {
    Event event;
    event.type = EventTypeCode::flagsChanged;
    event.flags = modifierFlags_ | EventFlag::nonCoalesced;
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    events_->post(event);
}

} // namespace wendlo
