#include "overlay/SwitcherRehearsal.h"

namespace wendlo {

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

void SwitcherRehearsal::rehearseOnceSettled() {
    // A later dismissal or change waits again, from its own moment.
    runLoop_->dispatchAfter(settleDelay, [weakSelf = weak_from_this(), change = ++changes_] {
        const auto self = weakSelf.lock();
        if (self && self->changes_ == change) {
            self->rehearse();
        }
    });
}

} // namespace wendlo
