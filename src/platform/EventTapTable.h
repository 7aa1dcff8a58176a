#pragma once

#include "platform/EventTap.h"
#include "platform/RunLoop.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace wendlo {

// The bookkeeping every event-tap system shares: the taps in stream order (head-inserted first,
// newest first), their enabled and valid states, their run-loop sources, and the notices of a disable
// that reach a tap's callback through its source on the run loop's next pass. What reaches a tap, and
// when, is the system's own business; `deliver` is the stream of a system whose events wait for a tap
// that cannot take them yet (the X11 one), rather than go on without it.
class EventTapTable {
public:
    struct Tap {
        EventTapHandle handle;
        EventMask eventsOfInterest = 0;
        EventTapCallback callback = nullptr;
        void* userInfo = nullptr;
        bool swallows = true; // false for a listen-only tap
        bool enabled = true;
        bool valid = true;
        std::weak_ptr<RunLoopSource> source;
        std::vector<EventType> pendingNotices;

        bool isInterestedIn(EventType type) const { return eventsOfInterest & eventMaskBit(type); }
    };

    EventTapHandle add(EventTapPlacement placement, EventTapOptions options, EventMask eventsOfInterest,
                       EventTapCallback callback, void* userInfo);
    Tap* find(EventTapHandle handle);
    const Tap* find(EventTapHandle handle) const;
    // Handles, not references: a callback may add or invalidate taps while the stream is delivered.
    std::vector<EventTapHandle> handlesInStreamOrder() const;
    const std::vector<Tap>& taps() const { return taps_; }
    std::size_t validCount() const;

    // The source performs `perform` (which should deliver the notices); null for an invalid tap.
    std::shared_ptr<RunLoopSource> makeSource(EventTapHandle handle, std::function<void()> perform);
    void setEnabled(EventTapHandle handle, bool enable);
    bool isEnabled(EventTapHandle handle) const;
    // Answers whether the tap was valid until now. Its source is invalidated with it.
    bool invalidate(EventTapHandle handle);
    // Disables a valid tap and queues the notice, signalling its source on `runLoop`.
    void disable(EventTapHandle handle, EventType reason, RunLoop& runLoop);
    // Calls the tap's callback with each queued notice, as long as it stays valid.
    void deliverPendingNotices(EventTapHandle handle, EventTapProxy proxy);
    // Disables every enabled tap with `reason`, as `disable` does.
    void disableEveryEnabledTap(EventType reason, RunLoop& runLoop);

    // Whether a valid tap that may swallow events wants those of `type`.
    bool anyTapMaySwallow(EventType type) const;
    enum class Passage { swallowed, passed, waiting };
    // Hands `event` down the stream to each valid tap interested in it that can take it now: enabled,
    // with a valid source on `runLoop` in the common or the default mode. A tap that may swallow and
    // answers null swallows it; one that answers another event hands that on to the taps after it.
    // `waiting` when no tap took it but an interested one could once enabled or on the loop. The
    // callbacks may add, disable and invalidate taps meanwhile.
    Passage deliver(Event& event, EventTapProxy proxy, const RunLoop& runLoop);

private:
    bool canTakeEventsNow(const Tap& tap, const RunLoop& runLoop) const;

    std::vector<Tap> taps_;
    std::uint64_t nextHandle_ = 1;
};

// CGEventGetIntegerValueField and CGEventKeyboardGetUnicodeString over the event's own storage.
std::int64_t eventIntegerValueField(const Event& event, EventField field);
std::size_t copyEventUnicodeString(const Event& event, std::size_t maximumLength, char16_t* buffer);
// The event's text becomes the one character `codePoint` (in UTF-16); nothing for 0, a surrogate or a
// value past Unicode's last.
void setEventTypedCodePoint(Event& event, std::uint32_t codePoint);

} // namespace wendlo
