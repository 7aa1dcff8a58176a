#include "platform/EventTapTable.h"

#include <algorithm>
#include <utility>

namespace wendlo {

EventTapHandle EventTapTable::add(EventTapPlacement placement, EventTapOptions options,
                                  EventMask eventsOfInterest, EventTapCallback callback, void* userInfo) {
    Tap created;
    created.handle = EventTapHandle{nextHandle_++};
    created.eventsOfInterest = eventsOfInterest;
    created.callback = callback;
    created.userInfo = userInfo;
    created.swallows = options == EventTapOptions::defaultTap;
    // Adding A at the head, B at the head and then C at the tail gives the order B, A, C.
    if (placement == EventTapPlacement::headInsertEventTap) {
        taps_.insert(taps_.begin(), created);
    } else {
        taps_.push_back(created);
    }
    return created.handle;
}

EventTapTable::Tap* EventTapTable::find(EventTapHandle handle) {
    auto found =
        std::find_if(taps_.begin(), taps_.end(), [&](const Tap& each) { return each.handle == handle; });
    return found == taps_.end() ? nullptr : &*found;
}

const EventTapTable::Tap* EventTapTable::find(EventTapHandle handle) const {
    // The cast is harmless because the other overload only searches and changes nothing.
    return const_cast<EventTapTable*>(this)->find(handle);
}

std::vector<EventTapHandle> EventTapTable::handlesInStreamOrder() const {
    std::vector<EventTapHandle> handles;
    handles.reserve(taps_.size());
    for (const Tap& each : taps_) {
        handles.push_back(each.handle);
    }
    return handles;
}

std::size_t EventTapTable::validCount() const {
    return static_cast<std::size_t>(
        std::count_if(taps_.begin(), taps_.end(), [](const Tap& each) { return each.valid; }));
}

std::shared_ptr<RunLoopSource> EventTapTable::makeSource(EventTapHandle handle,
                                                         std::function<void()> perform) {
    Tap* target = find(handle);
    if (!target || !target->valid) {
        return nullptr;
    }
    auto source = std::make_shared<RunLoopSource>(std::move(perform));
    // The table keeps only a weak reference, so the caller must keep the source alive. Making
    // another source replaces the one remembered here.
    target->source = source;
    return source;
}

void EventTapTable::setEnabled(EventTapHandle handle, bool enable) {
    if (Tap* target = find(handle); target && target->valid) {
        target->enabled = enable;
    }
}

bool EventTapTable::isEnabled(EventTapHandle handle) const {
    const Tap* target = find(handle);
    return target && target->valid && target->enabled;
}

bool EventTapTable::invalidate(EventTapHandle handle) {
    Tap* target = find(handle);
    if (!target) {
        return false;
    }
    const bool wasValid = target->valid;
    target->valid = false;
    target->enabled = false;
    if (auto source = target->source.lock()) {
        source->invalidate();
    }
    // True only for the call that ended the tap; repeating it, or passing an unknown handle, gives
    // false.
    return wasValid;
}

void EventTapTable::disable(EventTapHandle handle, EventType reason, RunLoop& runLoop) {
    Tap* target = find(handle);
    if (!target || !target->valid) {
        return;
    }
    target->enabled = false;
    // Queued before the signal, so the reason is there when the source is served. Without a live
    // source it waits for the next delivery.
    target->pendingNotices.push_back(reason);
    if (auto source = target->source.lock()) {
        runLoop.signal(source);
    }
}

void EventTapTable::deliverPendingNotices(EventTapHandle handle, EventTapProxy proxy) {
    Tap* target = find(handle);
    if (!target) {
        return;
    }
    // Emptied before any callback runs, so a reason queued by a callback waits for the next
    // delivery instead of changing the list being walked.
    const std::vector<EventType> notices = std::exchange(target->pendingNotices, {});
    for (const EventType reason : notices) {
        // Looked up anew each time, since the previous callback may have added taps or invalidated
        // this one. Only validity is tested, not `enabled`, because the notice is meant for a tap
        // that was just disabled.
        const Tap* current = find(handle);
        if (!current || !current->valid) {
            return;
        }
        Event notice;
        notice.type = reason;
        current->callback(proxy, reason, &notice, current->userInfo);
    }
}

void EventTapTable::disableEveryEnabledTap(EventType reason, RunLoop& runLoop) {
    for (const EventTapHandle handle : handlesInStreamOrder()) {
        if (isEnabled(handle)) {
            disable(handle, reason, runLoop);
        }
    }
}

bool EventTapTable::anyTapMaySwallow(EventType type) const {
    return std::any_of(taps_.begin(), taps_.end(), [&](const Tap& each) {
        return each.valid && each.swallows && each.isInterestedIn(type);
    });
}

EventTapTable::Passage EventTapTable::deliver(Event& event, EventTapProxy proxy, const RunLoop& runLoop) {
    bool delivered = false;
    bool someTapCouldTakeIt = false;
    for (const EventTapHandle handle : handlesInStreamOrder()) {
        const Tap* target = find(handle);
        if (!target || !target->valid || !target->isInterestedIn(event.type)) {
            continue;
        }
        if (!canTakeEventsNow(*target, runLoop)) {
            someTapCouldTakeIt = true;
            continue;
        }
        delivered = true;
        Event* answered = target->callback(proxy, event.type, &event, target->userInfo);
        const Tap* after = find(handle);
        if (!answered && after && after->swallows) {
            return Passage::swallowed;
        }
        if (answered && answered != &event) {
            event = *answered;
        }
    }
    return !delivered && someTapCouldTakeIt ? Passage::waiting : Passage::passed;
}

bool EventTapTable::canTakeEventsNow(const Tap& tap, const RunLoop& runLoop) const {
    if (!tap.valid || !tap.enabled) {
        return false;
    }
    auto source = tap.source.lock();
    return source && source->isValid() &&
           (runLoop.containsSource(source, RunLoopMode::commonModes) ||
            runLoop.containsSource(source, RunLoopMode::defaultMode));
}

std::int64_t eventIntegerValueField(const Event& event, EventField field) {
    const auto index = static_cast<std::size_t>(field);
    return index < event.integerFields.size() ? event.integerFields[index] : 0;
}

std::size_t copyEventUnicodeString(const Event& event, std::size_t maximumLength, char16_t* buffer) {
    // With three units in the event and room for two, two are copied. No terminator is written, so
    // callers must use the returned count.
    const std::size_t count = std::min({maximumLength, event.unicodeLength, event.unicodeString.size()});
    if (buffer) {
        std::copy_n(event.unicodeString.begin(), count, buffer);
    }
    return buffer ? count : 0;
}

void setEventTypedCodePoint(Event& event, std::uint32_t codePoint) {
    event.unicodeLength = 0;
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return;
    }
    if (codePoint < 0x10000) {
        event.unicodeString[0] = static_cast<char16_t>(codePoint);
        event.unicodeLength = 1;
        return;
    }
    codePoint -= 0x10000;
    event.unicodeString[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
    event.unicodeString[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    event.unicodeLength = 2;
}

} // namespace wendlo
