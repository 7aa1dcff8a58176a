#pragma once

#include "platform/RunLoop.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace wendlo {

// Quartz event taps as far as the program uses them: an active tap at the head of the HID stream that
// sees key-down, key-up and flags-changed events before any application, and may swallow them.
//
// Contract of a tap's callback: it runs on the thread of the run loop its source was added to (the main
// run loop), once per event, for the taps in their stream order. Answering null swallows the event;
// answering the event passes it on. The system disables a tap whose callback takes too long, and tells
// the callback so with `tapDisabledByTimeout` in place of an event type (the event then carries nothing).

using EventType = std::uint32_t;

// Seconds the system waits for a tap's callback; an answer that comes later is ignored (the event has
// gone on without the tap) and the tap is disabled.
inline constexpr double eventTapCallbackTimeout = 1.0;

namespace EventTypeCode {
inline constexpr EventType null = 0;
inline constexpr EventType keyDown = 10;
inline constexpr EventType keyUp = 11;
inline constexpr EventType flagsChanged = 12;
inline constexpr EventType tapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr EventType tapDisabledByUserInput = 0xFFFFFFFF;
} // namespace EventTypeCode

// One bit per event type of interest.
using EventMask = std::uint64_t;
constexpr EventMask eventMaskBit(EventType type) {
    return type < 64 ? EventMask{1} << type : 0;
}

// Integer fields of an event. A field the event does not carry reads 0.
enum class EventField : std::uint32_t { keyboardEventAutorepeat = 8, keyboardEventKeycode = 9 };

using EventFlags = std::uint64_t;

// The flag bits the system sets on events. The four modifier masks are the ones tested by the
// program; arrows and keypad keys also carry the numeric-pad bit (and arrows the function bit), so a
// test of flags must mask, never compare.
namespace EventFlag {
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags alternate = 0x80000;
inline constexpr EventFlags command = 0x100000;
inline constexpr EventFlags numericPad = 0x200000;
inline constexpr EventFlags secondaryFunction = 0x800000;
inline constexpr EventFlags nonCoalesced = 0x100;
inline constexpr EventFlags modifiers = shift | control | alternate | command;
} // namespace EventFlag

// macOS virtual key codes: positions on the keyboard, independent of the layout.
namespace VirtualKeyCode {
inline constexpr std::int64_t returnKey = 36;
inline constexpr std::int64_t tab = 48;
inline constexpr std::int64_t space = 49;
inline constexpr std::int64_t grave = 50; // the key left of 1 on ANSI keyboards
inline constexpr std::int64_t deleteKey = 51;
inline constexpr std::int64_t escape = 53;
inline constexpr std::int64_t command = 55;
inline constexpr std::int64_t shift = 56;
inline constexpr std::int64_t option = 58;
inline constexpr std::int64_t control = 59;
inline constexpr std::int64_t keypadEnter = 76;
inline constexpr std::int64_t leftArrow = 123;
inline constexpr std::int64_t rightArrow = 124;
inline constexpr std::int64_t downArrow = 125;
inline constexpr std::int64_t upArrow = 126;
} // namespace VirtualKeyCode

// A key with the modifiers (shift, control, alternate, command) that make it a shortcut. A platform
// that has to claim its shortcuts before their keys are pressed (X11 key grabs) is told which ones the
// program intercepts; elsewhere every key passes the taps anyway.
struct KeyboardShortcut {
    EventFlags modifiers = 0;
    std::int64_t keyCode = 0;
    friend bool operator==(const KeyboardShortcut&, const KeyboardShortcut&) = default;
};

enum class EventTapLocation : std::uint32_t {
    hidEventTap = 0,
    sessionEventTap = 1,
    annotatedSessionEventTap = 2
};
enum class EventTapPlacement : std::uint32_t { headInsertEventTap = 0, tailAppendEventTap = 1 };
enum class EventTapOptions : std::uint32_t { defaultTap = 0, listenOnly = 1 };
enum class EventSourceState : std::int32_t {
    privateState = -1,
    combinedSessionState = 0,
    hidSystemState = 1
};

// Identifies one tap (the tap's Mach port). Stays unequal to every later tap's handle.
struct EventTapHandle {
    std::uint64_t value = 0;
    friend bool operator==(const EventTapHandle&, const EventTapHandle&) = default;
};

// A low-level input event (CGEvent). Plain data without heap storage, so that creating, copying and
// reading one never allocates.
struct Event {
    static constexpr std::size_t unicodeCapacity = 8;

    EventType type = EventTypeCode::null;
    EventFlags flags = 0;
    std::array<std::int64_t, 16> integerFields{};
    std::array<char16_t, unicodeCapacity> unicodeString{};
    std::size_t unicodeLength = 0;

    void setIntegerField(EventField field, std::int64_t value) {
        integerFields[static_cast<std::size_t>(field)] = value;
    }
};

// Opaque to the callback; identifies the tap that delivers.
using EventTapProxy = void*;
using EventTapCallback = Event* (*)(EventTapProxy proxy, EventType type, Event* event, void* userInfo);

class EventTapSystem {
public:
    virtual ~EventTapSystem() = default;

    // CGEventTapCreate. Nothing when the tap is refused (the process lacks Accessibility trust). The
    // tap starts enabled but sees nothing until its run-loop source is on a running run loop.
    // `userInfo` is handed to every call of `callback` and is not retained.
    virtual std::optional<EventTapHandle> createTap(EventTapLocation location, EventTapPlacement placement,
                                                    EventTapOptions options, EventMask eventsOfInterest,
                                                    EventTapCallback callback, void* userInfo) = 0;
    // CFMachPortCreateRunLoopSource: null when it cannot be made (an invalid tap, or an injected fault).
    virtual std::shared_ptr<RunLoopSource> createRunLoopSource(EventTapHandle tap, std::int64_t order) = 0;
    // CGEventTapEnable and CGEventTapIsEnabled.
    virtual void enableTap(EventTapHandle tap, bool enable) = 0;
    virtual bool isTapEnabled(EventTapHandle tap) const = 0;
    // CFMachPortInvalidate: the tap never delivers again. Invalidating twice does nothing.
    virtual void invalidateTap(EventTapHandle tap) = 0;

    // CGEventGetIntegerValueField, CGEventGetFlags.
    virtual std::int64_t integerValueField(const Event& event, EventField field) const = 0;
    virtual EventFlags flags(const Event& event) const = 0;
    // CGEventSourceFlagsState: the modifiers held right now, whatever the taps saw.
    virtual EventFlags sourceFlagsState(EventSourceState state) const = 0;
    // CGEventKeyboardGetUnicodeString: copies at most `maximumLength` UTF-16 units of the text the key
    // produces into `buffer` and answers how many it copied.
    virtual std::size_t keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                              char16_t* buffer) const = 0;
};

} // namespace wendlo
