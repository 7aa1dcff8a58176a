#pragma once

#include "platform/EventTap.h"
#include "platform/EventTapTable.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// What the focused application received of one event that no tap swallowed.
struct ApplicationKeyEvent {
    std::optional<ProcessIdentifier> processIdentifier; // the frontmost application; none when there is none
    EventType type = EventTypeCode::null;
    std::int64_t keyCode = 0;
    bool isAutorepeat = false;
    EventFlags flags = 0;
    std::string text; // UTF-8
    friend bool operator==(const ApplicationKeyEvent&, const ApplicationKeyEvent&) = default;
};

// The window server's event stream over the simulated desktop. A posted event passes every valid,
// enabled tap that is interested in its type and whose run-loop source is on the run loop, in stream
// order (head-inserted taps first, newest first), synchronously; a tap answering null swallows it.
// An event no tap swallowed reaches the frontmost application and is recorded.
//
// Time-out: the virtual time a callback spends (an Accessibility messaging timeout it pays moves the
// run loop's clock) is measured; a callback that takes more than `callbackTimeBudget` seconds gets its
// tap disabled: the event passes on as if the tap had not been there.
//
// A disabled tap is told so through its run-loop source: the notice (`tapDisabledByTimeout` or
// `tapDisabledByUserInput`) reaches the callback on the run loop's next pass, so events posted before
// that pass go by the tap unseen, as they do on a real system.
//
// Limits: events are delivered at once, not through the run loop, and a tap whose source is missing
// from the run loop is skipped rather than stalling the stream.
class SimulatedEventSystem final : public EventTapSystem {
public:
    static constexpr double callbackTimeBudget = eventTapCallbackTimeout;

    explicit SimulatedEventSystem(std::shared_ptr<SimulatedDesktop> desktop);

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

    // The keyboard's side. A flags-changed event also sets the modifiers the session holds.
    void post(const Event& event);

    // What the applications received, in order.
    const std::vector<ApplicationKeyEvent>& receivedEvents() const { return received_; }
    void clearReceivedEvents() { received_.clear(); }

    // Test controls.
    // The system disables the tap (`tapDisabledByTimeout` or `tapDisabledByUserInput`); the callback
    // hears of it on the run loop's next pass.
    void disableTap(EventTapHandle tap, EventType reason);
    // Every tap created so far, valid or not, in stream order.
    std::vector<EventTapHandle> taps() const;
    std::size_t validTapCount() const;
    void setRunLoopSourceCreationFailsForTesting(bool fails) { runLoopSourceCreationFails_ = fails; }
    // Calls the tap's callback directly, with no time measurement and no delivery: for benchmarks.
    Event* invokeTapCallbackForTesting(EventTapHandle tap, EventType type, Event& event);

private:
    using Tap = EventTapTable::Tap;

    bool delivers(const Tap& candidate, EventType type) const;
    // Runs one tap's callback; answers false when the tap swallowed the event.
    bool passThroughTap(EventTapHandle handle, Event& event);
    void deliverToApplication(const Event& event);

    std::shared_ptr<SimulatedDesktop> desktop_;
    EventTapTable taps_;
    EventFlags sessionFlags_ = 0;
    bool runLoopSourceCreationFails_ = false;
    std::vector<ApplicationKeyEvent> received_;
    // Run-loop sources outlive nothing: their work does nothing once the system is gone.
    std::shared_ptr<SimulatedEventSystem*> lifetime_ = std::make_shared<SimulatedEventSystem*>(this);
};

} // namespace wendlo
