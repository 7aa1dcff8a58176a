/*
 * Has the overlay draw the next switcher while it is down. A dismissal or a window change takes a
 * new number from one counter and hands it to delayed tasks on the run loop; a task rehearses if
 * the counter still shows its number. Rehearsing enumerates the windows, orders them by recency
 * and passes the shared list to the overlay. The launch path does not use the counter and relies
 * on the check that nothing is presented.
 */
#include "overlay/SwitcherRehearsal.h"

namespace wendlo {

std::shared_ptr<SwitcherRehearsal>
SwitcherRehearsal::make(std::shared_ptr<WindowEnumerationService> enumeration,
                        std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                        const std::shared_ptr<SwitcherOverlayCoordinator>& overlay,
                        std::shared_ptr<RunLoop> runLoop,
                        std::shared_ptr<ScreenCaptureKitWindowThumbnailCaptureService> thumbnails,
                        const WindowChanges& windowChanges) {
    // Registering needs a shared pointer to the finished object, which a constructor cannot give,
    // so the subscriptions are made here.
    auto rehearsal = std::make_shared<SwitcherRehearsal>(std::move(enumeration), std::move(recencyOrdering),
                                                         overlay, std::move(runLoop));
    rehearsal->thumbnails_ = std::move(thumbnails);
    overlay->addObserver(rehearsal);
    if (windowChanges) {
        rehearsal->windowChanges_ =
            windowChanges([weakRehearsal = std::weak_ptr<SwitcherRehearsal>(rehearsal)] {
                if (const auto strong = weakRehearsal.lock()) {
                    strong->windowsChanged();
                }
            });
    }
    return rehearsal;
}

SwitcherRehearsal::SwitcherRehearsal(std::shared_ptr<WindowEnumerationService> enumeration,
                                     std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                                     std::weak_ptr<SwitcherOverlayCoordinator> overlay,
                                     std::shared_ptr<RunLoop> runLoop)
    : enumeration_(std::move(enumeration)), recencyOrdering_(std::move(recencyOrdering)),
      overlay_(std::move(overlay)), runLoop_(std::move(runLoop)) {}

void SwitcherRehearsal::rehearse() {
    const auto overlay = overlay_.lock();
    if (!overlay || overlay->isPresented()) {
        return;
    }
    overlay->prepareSwitcherPresentation(shareSwitchableWindows(
        recencyOrdering_->orderedByRecencyAhead(enumeration_->enumerateSwitchableWindows())));
}

void SwitcherRehearsal::rehearseAtLaunch(bool withPreviews) {
    if (!withPreviews || !thumbnails_) {
        rehearse();
        return;
    }
    thumbnails_->prepareThumbnails(enumeration_->enumerateSwitchableWindows(), [weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock()) {
            self->rehearse();
        }
    });
}

void SwitcherRehearsal::dismissed() {
    // Both tasks carry one number, so the first does not cancel the second. If this dismissal
    // makes it 5, a presentation 0.1 s later makes it 6 and the task due at 0.25 s does nothing.
    const std::uint64_t change = ++changes_;
    rehearseAfter(0, change);
    rehearseAfter(settleDelay, change);
}

void SwitcherRehearsal::rehearseOnceSettled() {
    // A later dismissal or change waits again, from its own moment.
    rehearseAfter(settleDelay, ++changes_);
}

void SwitcherRehearsal::rehearseAfter(double delay, std::uint64_t change) {
    // Tasks are not withdrawn from the run loop: a stale one finds another number, or no object,
    // and returns.
    runLoop_->dispatchAfter(delay, [weakSelf = weak_from_this(), change] {
        const auto self = weakSelf.lock();
        if (self && self->changes_ == change) {
            self->rehearse();
        }
    });
}

} // namespace wendlo
