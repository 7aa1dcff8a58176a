#include "switcher/EventTapInstallation.h"

namespace wendlo {
namespace {

constexpr EventMask eventsOfInterest = eventMaskBit(EventTypeCode::keyDown) |
                                       eventMaskBit(EventTypeCode::keyUp) |
                                       eventMaskBit(EventTypeCode::flagsChanged);
static_assert(eventsOfInterest == 0x1C00);

} // namespace

EventTapInstallation::EventTapInstallation(std::shared_ptr<EventTapSystem> eventTaps,
                                           std::shared_ptr<RunLoop> mainRunLoop)
    : eventTaps_(std::move(eventTaps)), mainRunLoop_(std::move(mainRunLoop)) {}

EventTapInstallation::~EventTapInstallation() {
    remove();
}

bool EventTapInstallation::install(EventTapCallback callback, void* userInfo) {
    if (tap_) {
        return true;
    }
    const std::optional<EventTapHandle> tap =
        eventTaps_->createTap(EventTapLocation::hidEventTap, EventTapPlacement::headInsertEventTap,
                              EventTapOptions::defaultTap, eventsOfInterest, callback, userInfo);
    if (!tap) {
        log_.error("event tap creation failed; accessibility trust is likely missing");
        return false;
    }
    std::shared_ptr<RunLoopSource> source = eventTaps_->createRunLoopSource(*tap, 0);
    if (!source) {
        log_.error("event tap run-loop source creation failed");
        eventTaps_->invalidateTap(*tap);
        return false;
    }
    tap_ = tap;
    runLoopSource_ = std::move(source);
    mainRunLoop_->addSource(runLoopSource_, RunLoopMode::commonModes);
    eventTaps_->enableTap(*tap, true);
    log_.info("event tap created and enabled");
    return true;
}

void EventTapInstallation::remove() {
    if (!tap_) {
        return;
    }
    eventTaps_->enableTap(*tap_, false);
    if (runLoopSource_) {
        mainRunLoop_->removeSource(runLoopSource_, RunLoopMode::commonModes);
    }
    eventTaps_->invalidateTap(*tap_);
    tap_.reset();
    runLoopSource_.reset();
}

void EventTapInstallation::reEnableAfterDisable(EventType type) {
    if (!tap_) {
        return;
    }
    eventTaps_->enableTap(*tap_, true);
    log_.error("event tap disabled (type %{public}u); re-enabled", static_cast<std::uint32_t>(type));
}

} // namespace wendlo
