/*
 * Carries a posted event through the event taps in stream order and records what is left of it for
 * the frontmost application. `post` walks the taps, `passThroughTap` runs one callback and applies
 * its answer, and `deliverToApplication` stores the result. The tap records live in `taps_`, while
 * trust, the clock and the frontmost process come from the shared desktop. A new tap sees nothing
 * until a source has been made for it and put on the run loop.
 */
#include "platform/simulated/SimulatedEventSystem.h"

#include <algorithm>
#include <unicode/unistr.h>
#include <utility>

namespace wendlo {

SimulatedEventSystem::SimulatedEventSystem(std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {}

std::optional<EventTapHandle> SimulatedEventSystem::createTap(EventTapLocation, EventTapPlacement placement,
                                                              EventTapOptions options,
                                                              EventMask eventsOfInterest,
                                                              EventTapCallback callback, void* userInfo) {
    // Trust is checked only here, at creation; `delivers` does not ask again. A null callback is
    // refused because `passThroughTap` calls it without a check.
    if (!desktop_->isAccessibilityTrusted() || !callback) {
        return std::nullopt;
    }
    return taps_.add(placement, options, eventsOfInterest, callback, userInfo);
}

std::shared_ptr<RunLoopSource> SimulatedEventSystem::createRunLoopSource(EventTapHandle handle,
                                                                         std::int64_t) {
    if (runLoopSourceCreationFails_) {
        return nullptr;
    }
    // The work captures a weak pointer to `lifetime_` rather than `this`, as a run loop may still
    // hold the source after the system is destroyed; `lock` then fails.
    return taps_.makeSource(handle, [weakSystem = std::weak_ptr<SimulatedEventSystem*>(lifetime_), handle] {
        if (auto system = weakSystem.lock()) {
            (*system)->taps_.deliverPendingNotices(handle, *system);
        }
    });
}

void SimulatedEventSystem::enableTap(EventTapHandle handle, bool enable) {
    taps_.setEnabled(handle, enable);
}

bool SimulatedEventSystem::isTapEnabled(EventTapHandle handle) const {
    return taps_.isEnabled(handle);
}

void SimulatedEventSystem::invalidateTap(EventTapHandle handle) {
    taps_.invalidate(handle);
}

std::int64_t SimulatedEventSystem::integerValueField(const Event& event, EventField field) const {
    return eventIntegerValueField(event, field);
}

EventFlags SimulatedEventSystem::flags(const Event& event) const {
    return event.flags;
}

EventFlags SimulatedEventSystem::sourceFlagsState(EventSourceState) const {
    return sessionFlags_;
}

std::size_t SimulatedEventSystem::keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                                        char16_t* buffer) const {
    return copyEventUnicodeString(event, maximumLength, buffer);
}

void SimulatedEventSystem::post(const Event& event) {
    // Done before the taps run, so a callback asking `sourceFlagsState` gets the new modifiers,
    // and a swallowed event still changes them.
    if (event.type == EventTypeCode::flagsChanged) {
        sessionFlags_ = event.flags & EventFlag::modifiers;
    }
    Event travelling = event;
    // The order is copied first because a callback may create or invalidate taps; one created
    // during this pass does not see this event.
    const std::vector<EventTapHandle> order = taps_.handlesInStreamOrder();
    bool swallowed = false;
    for (const EventTapHandle handle : order) {
        if (!passThroughTap(handle, travelling)) {
            swallowed = true;
            break;
        }
    }
    if (!swallowed) {
        deliverToApplication(travelling);
    }
}

bool SimulatedEventSystem::passThroughTap(EventTapHandle handle, Event& event) {
    const Tap* target = taps_.find(handle);
    if (!target || !delivers(*target, event.type)) {
        return true;
    }
    SimulatedRunLoop& runLoop = desktop_->runLoop();
    const Date start = runLoop.now();
    Event* answer = target->callback(this, event.type, &event, target->userInfo);
    // Only a strictly longer stay counts as late. The answer is then ignored, so even null does
    // not swallow the event.
    if (runLoop.now().secondsSince(start) > callbackTimeBudget) {
        // The system stopped waiting for this tap: it is disabled and the event went on without it.
        disableTap(handle, EventTypeCode::tapDisabledByTimeout);
        return true;
    }
    if (!answer) {
        return false;
    }
    // A replacement is copied into the travelling event, so later taps and the application see it.
    // Edits made in place need no copy.
    if (answer != &event) {
        event = *answer;
    }
    return true;
}

void SimulatedEventSystem::disableTap(EventTapHandle handle, EventType reason) {
    taps_.disable(handle, reason, desktop_->runLoop());
}

std::vector<EventTapHandle> SimulatedEventSystem::taps() const {
    return taps_.handlesInStreamOrder();
}

std::size_t SimulatedEventSystem::validTapCount() const {
    return taps_.validCount();
}

Event* SimulatedEventSystem::invokeTapCallbackForTesting(EventTapHandle handle, EventType type,
                                                         Event& event) {
    const Tap* target = taps_.find(handle);
    return target ? target->callback(this, type, &event, target->userInfo) : &event;
}

bool SimulatedEventSystem::delivers(const Tap& candidate, EventType type) const {
    if (!candidate.valid || !candidate.enabled || !candidate.isInterestedIn(type)) {
        return false;
    }
    // The tap holds its source weakly, so once the source's last owner lets go the tap is skipped.
    auto source = candidate.source.lock();
    if (!source || !source->isValid()) {
        return false;
    }
    return desktop_->runLoop().runsNow(source);
}

void SimulatedEventSystem::deliverToApplication(const Event& event) {
    // `toUTF8String` appends, so `text` starts empty. The single UTF-16 unit 0x00E9 becomes the
    // two bytes C3 A9.
    std::string text;
    icu::UnicodeString(event.unicodeString.data(), static_cast<int32_t>(event.unicodeLength))
        .toUTF8String(text);
    // The frontmost process is read after the taps have run, so a callback that changes the focus
    // also changes the recipient.
    received_.push_back(ApplicationKeyEvent{
        desktop_->frontmostProcessIdentifier(),
        event.type,
        integerValueField(event, EventField::keyboardEventKeycode),
        integerValueField(event, EventField::keyboardEventAutorepeat) != 0,
        event.flags,
        std::move(text),
    });
}

} // namespace wendlo
