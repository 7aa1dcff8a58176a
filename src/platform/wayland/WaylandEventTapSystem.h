#pragma once

#include "platform/EventTap.h"
#include "platform/EventTapTable.h"
#include "platform/Logging.h"
#include "platform/RunLoop.h"
#include "platform/wayland/WaylandKeyboardState.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace wendlo {

// Event taps on a Wayland compositor, which shows a client no key typed at another. The keys come
// from two places instead:
//
// - A gesture the compositor keeps for itself and hands over (`wendlo --gesture`, bound to Alt+Tab):
//   `deliverShortcut` plays it to the taps as the shortcut's modifiers held and its key pressed and
//   released, so that the engine's rules take it as they take the key on any other desktop. Gestures
//   that follow while the panel is up (Alt still held, Tab pressed again: the compositor runs the
//   binding again) step as a second Tab does.
// - The keyboard of the program's own panel, a layer surface that takes the keyboard while it is up:
//   the compositor's wl_keyboard events, fed in through the `keyboard…` calls, with the keymap it sends.
//   Its modifiers events are flags-changed events; so an Alt released before the panel had the
//   keyboard shows in its first modifiers event, and the gesture commits then.
//
// A keyboard that goes (unplugged, or a virtual keyboard whose client ended) lets every modifier go,
// as a keyboard unplugged does on any desktop. When the seat still has no keyboard `keyboardWait`
// seconds after a gesture (the compositor's word of a new one can come after the gesture it typed),
// the gesture's modifiers count as released too.
//
// When the panel never gets the keyboard within `keyboardWait` seconds of a gesture (a compositor
// without exclusive keyboard focus for layer surfaces, a screen locker), or loses it while the
// program has an interaction open, the taps are told that they were disabled by user input with
// every modifier up: the engine ends what it had open, and nothing is left waiting on a key that
// cannot come.
//
// Delivered synchronously, to the taps in stream order; a key no tap can take right now is dropped
// (it reaches no other client either: the panel has the keyboard). Keys do not repeat (the compositor
// sends its repeat rate; the engine steps once per press). Main thread only.
class WaylandEventTapSystem final : public EventTapSystem {
public:
    static constexpr double keyboardWait = 1.0;

    explicit WaylandEventTapSystem(std::shared_ptr<RunLoop> runLoop);
    ~WaylandEventTapSystem() override;
    WaylandEventTapSystem(const WaylandEventTapSystem&) = delete;
    WaylandEventTapSystem& operator=(const WaylandEventTapSystem&) = delete;

    std::optional<EventTapHandle> createTap(EventTapLocation location, EventTapPlacement placement,
                                            EventTapOptions options, EventMask eventsOfInterest,
                                            EventTapCallback callback, void* userInfo) override;
    std::shared_ptr<RunLoopSource> createRunLoopSource(EventTapHandle tap, std::int64_t order) override;
    void enableTap(EventTapHandle tap, bool enable) override;
    bool isTapEnabled(EventTapHandle tap) const override;
    void invalidateTap(EventTapHandle tap) override;
    std::int64_t integerValueField(const Event& event, EventField field) const override;
    EventFlags flags(const Event& event) const override;
    EventFlags sourceFlagsState(EventSourceState state) const override;
    std::size_t keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                      char16_t* buffer) const override;

    // A gesture handed over: `shortcut`'s modifiers held, its key pressed and released.
    void deliverShortcut(KeyboardShortcut shortcut);
    // Asked after a gesture and when the keyboard goes: whether the program has an interaction open.
    void setInteractionOpen(std::function<bool()> isInteractionOpen);

    // Whether the seat has a keyboard (its wl_keyboard is taken).
    void setKeyboardPresent(bool present);
    // The panel's wl_keyboard. The keymap's text as the compositor maps it in.
    void keyboardKeymap(std::string_view keymapText);
    void keyboardEntered();
    void keyboardLeft();
    void keyboardKey(std::uint32_t key, bool pressed);
    void keyboardModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                           std::uint32_t group);

    // Whether the panel has the keyboard now.
    bool hasKeyboard() const { return hasKeyboard_; }
    const WaylandKeyboardState* keyboardState() const { return keyboard_.get(); }

private:
    using Tap = EventTapTable::Tap;

    void deliver(Event& event);
    bool deliverable(const Tap& tap) const;
    void setModifierFlags(EventFlags flags);
    void awaitKeyboard();
    void keyboardNeverCame();
    void endInteractionWithoutKeyboard(const char* reason);
    bool interactionOpen() const;

    std::shared_ptr<RunLoop> runLoop_;
    Logger log_{LogCategory::shortcutInterception};
    EventTapTable taps_;
    std::function<bool()> isInteractionOpen_;
    std::unique_ptr<WaylandKeyboardState> keyboard_;
    bool hasKeyboard_ = false;
    bool keyboardPresent_ = true;
    EventFlags modifierFlags_ = 0;
    std::set<std::uint32_t> keysDown_;
    std::shared_ptr<Timer> keyboardWait_;
    // Run-loop sources and timers do nothing once the system is gone.
    std::shared_ptr<WaylandEventTapSystem*> lifetime_ = std::make_shared<WaylandEventTapSystem*>(this);
};

} // namespace wendlo
