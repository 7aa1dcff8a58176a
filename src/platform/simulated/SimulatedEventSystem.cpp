#include "platform/simulated/SimulatedEventSystem.h"

#include <algorithm>
#include <unicode/unistr.h>
#include <utility>

namespace wendlo {

SimulatedEventSystem::SimulatedEventSystem(std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {}

std::optional<EventTapHandle> SimulatedEventSystem::createTap(EventTapLocation, EventTapPlacement placement,
                                                              EventTapOptions, EventMask eventsOfInterest,
                                                              EventTapCallback callback, void* userInfo) {
    if (!desktop_->isAccessibilityTrusted() || !callback) {
        return std::nullopt;
    }
    Tap created;
    created.handle = EventTapHandle{nextHandle_++};
    created.eventsOfInterest = eventsOfInterest;
    created.callback = callback;
    created.userInfo = userInfo;
    if (placement == EventTapPlacement::headInsertEventTap) {
        taps_.insert(taps_.begin(), created);
    } else {
        taps_.push_back(created);
    }
    return created.handle;
}

std::shared_ptr<RunLoopSource> SimulatedEventSystem::createRunLoopSource(EventTapHandle handle,
                                                                         std::int64_t) {
    Tap* target = tap(handle);
    if (runLoopSourceCreationFails_ || !target || !target->valid) {
        return nullptr;
    }
    auto source = std::make_shared<RunLoopSource>(
        [weakSystem = std::weak_ptr<SimulatedEventSystem*>(lifetime_), handle] {
            if (auto system = weakSystem.lock()) {
                (*system)->deliverPendingNotices(handle);
            }
        });
    target->source = source;
    return source;
}

void SimulatedEventSystem::enableTap(EventTapHandle handle, bool enable) {
    if (Tap* target = tap(handle); target && target->valid) {
        target->enabled = enable;
    }
}

bool SimulatedEventSystem::isTapEnabled(EventTapHandle handle) const {
    const Tap* target = tap(handle);
    return target && target->valid && target->enabled;
}

void SimulatedEventSystem::invalidateTap(EventTapHandle handle) {
    if (Tap* target = tap(handle)) {
        target->valid = false;
        target->enabled = false;
        if (auto source = target->source.lock()) {
            source->invalidate();
        }
    }
}

std::int64_t SimulatedEventSystem::integerValueField(const Event& event, EventField field) const {
    const auto index = static_cast<std::size_t>(field);
    return index < event.integerFields.size() ? event.integerFields[index] : 0;
}

EventFlags SimulatedEventSystem::flags(const Event& event) const {
    return event.flags;
}

EventFlags SimulatedEventSystem::sourceFlagsState(EventSourceState) const {
    return sessionFlags_;
}

std::size_t SimulatedEventSystem::keyboardUnicodeString(const Event& event, std::size_t maximumLength,
                                                        char16_t* buffer) const {
    const std::size_t count = std::min({maximumLength, event.unicodeLength, event.unicodeString.size()});
    if (buffer) {
        std::copy_n(event.unicodeString.begin(), count, buffer);
    }
    return buffer ? count : 0;
}

void SimulatedEventSystem::post(const Event& event) {
    if (event.type == EventTypeCode::flagsChanged) {
        sessionFlags_ = event.flags & EventFlag::modifiers;
    }
    Event travelling = event;
    // Handles, not references: a callback may create or invalidate taps.
    const std::vector<EventTapHandle> order = taps();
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
    const Tap* target = tap(handle);
    if (!target || !delivers(*target, event.type)) {
        return true;
    }
    SimulatedRunLoop& runLoop = desktop_->runLoop();
    const Date start = runLoop.now();
    Event* answer = target->callback(this, event.type, &event, target->userInfo);
    if (runLoop.now().secondsSince(start) > callbackTimeBudget) {
        // The system stopped waiting for this tap: it is disabled and the event went on without it.
        disableTap(handle, EventTypeCode::tapDisabledByTimeout);
        return true;
    }
    if (!answer) {
        return false;
    }
    if (answer != &event) {
        event = *answer;
    }
    return true;
}

void SimulatedEventSystem::disableTap(EventTapHandle handle, EventType reason) {
    Tap* target = tap(handle);
    if (!target || !target->valid) {
        return;
    }
    target->enabled = false;
    target->pendingNotices.push_back(reason);
    if (auto source = target->source.lock()) {
        desktop_->runLoop().signal(source);
    }
}

void SimulatedEventSystem::deliverPendingNotices(EventTapHandle handle) {
    Tap* target = tap(handle);
    if (!target) {
        return;
    }
    const std::vector<EventType> notices = std::exchange(target->pendingNotices, {});
    for (const EventType reason : notices) {
        const Tap* current = tap(handle);
        if (!current || !current->valid) {
            return;
        }
        Event notice;
        notice.type = reason;
        current->callback(this, reason, &notice, current->userInfo);
    }
}

std::vector<EventTapHandle> SimulatedEventSystem::taps() const {
    std::vector<EventTapHandle> handles;
    handles.reserve(taps_.size());
    for (const Tap& each : taps_) {
        handles.push_back(each.handle);
    }
    return handles;
}

std::size_t SimulatedEventSystem::validTapCount() const {
    return static_cast<std::size_t>(
        std::count_if(taps_.begin(), taps_.end(), [](const Tap& each) { return each.valid; }));
}

Event* SimulatedEventSystem::invokeTapCallbackForTesting(EventTapHandle handle, EventType type,
                                                         Event& event) {
    const Tap* target = tap(handle);
    return target ? target->callback(this, type, &event, target->userInfo) : &event;
}

SimulatedEventSystem::Tap* SimulatedEventSystem::tap(EventTapHandle handle) {
    auto found =
        std::find_if(taps_.begin(), taps_.end(), [&](const Tap& each) { return each.handle == handle; });
    return found == taps_.end() ? nullptr : &*found;
}

const SimulatedEventSystem::Tap* SimulatedEventSystem::tap(EventTapHandle handle) const {
    return const_cast<SimulatedEventSystem*>(this)->tap(handle);
}

bool SimulatedEventSystem::delivers(const Tap& candidate, EventType type) const {
    if (!candidate.valid || !candidate.enabled || !(candidate.eventsOfInterest & eventMaskBit(type))) {
        return false;
    }
    auto source = candidate.source.lock();
    if (!source || !source->isValid()) {
        return false;
    }
    const SimulatedRunLoop& runLoop = desktop_->runLoop();
    const RunLoopMode mode = runLoop.currentMode();
    return runLoop.containsSource(source, mode) ||
           (mode != RunLoopMode::commonModes && runLoop.containsSource(source, RunLoopMode::commonModes));
}

void SimulatedEventSystem::deliverToApplication(const Event& event) {
    std::string text;
    icu::UnicodeString(event.unicodeString.data(), static_cast<int32_t>(event.unicodeLength))
        .toUTF8String(text);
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
