#pragma once

#include "platform/simulated/SimulatedEventSystem.h"
#include "platform/simulated/SimulatedRunLoop.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

namespace wendlo {

// The user's hands on the simulated US ANSI keyboard. Each press and release posts its event on the
// event system: a modifier key a flags-changed event (its key code, the modifiers held afterwards), any
// other key a key-down or key-up with its text under the held modifiers. Key names are those of
// `KeyboardLayout::keyCode`; an unknown name posts nothing and answers false.
//
// Auto-repeat: a held key repeats its key-down (with the auto-repeat field set) after
// `initialRepeatDelay` seconds and then every `repeatInterval` seconds, the system's default key
// repeat settings. `hold` lets that time pass on the run loop, so timers due meanwhile fire in order.
class SimulatedKeyboard {
public:
    static constexpr double initialRepeatDelay = 0.5;
    static constexpr double repeatInterval = 0.083;

    SimulatedKeyboard(std::shared_ptr<SimulatedEventSystem> events,
                      std::shared_ptr<SimulatedRunLoop> runLoop);

    bool press(std::string_view key);
    bool release(std::string_view key);
    // Press and release at once.
    bool type(std::string_view key);
    // One auto-repeat key-down of a held key; false when the key is not down or not a repeating key.
    bool repeat(std::string_view key);
    // Press, keep down for `seconds` of virtual time with auto-repeat, release.
    bool hold(std::string_view key, double seconds);

    void press(std::int64_t keyCode);
    void release(std::int64_t keyCode);
    bool repeat(std::int64_t keyCode);
    void hold(std::int64_t keyCode, double seconds);

    EventFlags modifierFlags() const { return modifierFlags_; }
    bool isDown(std::int64_t keyCode) const { return keysDown_.contains(keyCode); }

private:
    void postKey(EventType type, std::int64_t keyCode, bool isAutorepeat);
    void postFlagsChanged(std::int64_t keyCode);

    std::shared_ptr<SimulatedEventSystem> events_;
    std::shared_ptr<SimulatedRunLoop> runLoop_;
    EventFlags modifierFlags_ = 0;
    std::set<std::int64_t> keysDown_;
};

} // namespace wendlo
