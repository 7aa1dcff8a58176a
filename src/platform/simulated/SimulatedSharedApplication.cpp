/*
 * Sends policy and activation requests to the desktop's entry for the program's own process, and
 * turns that process's activation on the desktop into a queued notification. Each request is
 * appended to the call record before it takes effect. A null desktop is allowed: the policy then
 * lives here and activation is only recorded.
 */
#include "platform/simulated/SimulatedSharedApplication.h"

namespace wendlo {

SimulatedSharedApplication::SimulatedSharedApplication(std::shared_ptr<SimulatedDesktop> desktop,
                                                       std::shared_ptr<NotificationCenter> defaultCenter)
    : desktop_(std::move(desktop)), defaultCenter_(std::move(defaultCenter)) {
    if (!desktop_ || !defaultCenter_) {
        return;
    }
    // Activations of other processes are dropped here.
    desktopSubscription_ = desktop_->observeChanges([this](const DesktopChange& change) {
        if (change.kind != DesktopChange::Kind::applicationActivated ||
            change.processIdentifier != desktop_->currentProcessIdentifier()) {
            return;
        }
        // The queued post captures a weak pointer to the centre and not this object, so either may
        // be gone when it runs.
        desktop_->runLoop().dispatchAsync([center = std::weak_ptr<NotificationCenter>(defaultCenter_)] {
            if (auto strongCenter = center.lock()) {
                strongCenter->post(Notification{std::string(ApplicationNotification::didBecomeActive), {}});
            }
        });
    });
}

ActivationPolicy SimulatedSharedApplication::activationPolicy() const {
    const SimulatedApplication* own =
        desktop_ ? desktop_->application(desktop_->currentProcessIdentifier()) : nullptr;
    return own ? own->activationPolicy : policyWithoutDesktop_;
}

bool SimulatedSharedApplication::setActivationPolicy(ActivationPolicy policy) {
    calls_.push_back({Call::Kind::setActivationPolicy, {}, false});
    activationPolicyChanges_.push_back(policy);
    SimulatedApplication* own =
        desktop_ ? desktop_->application(desktop_->currentProcessIdentifier()) : nullptr;
    if (own) {
        own->activationPolicy = policy;
    } else {
        policyWithoutDesktop_ = policy;
    }
    return true;
}

void SimulatedSharedApplication::activateIgnoringOtherApplications() {
    calls_.push_back({Call::Kind::activateIgnoringOtherApplications, {}, false});
    if (desktop_) {
        desktop_->activateApplication(desktop_->currentProcessIdentifier());
    }
}

bool SimulatedSharedApplication::sendAction(std::string_view action) {
    // Whether a handler exists is looked up before it runs, so calls the handler makes itself are
    // recorded after this one.
    calls_.push_back({Call::Kind::sendAction, std::string(action), actionHandlers_.handles(action)});
    return actionHandlers_.perform(action);
}

} // namespace wendlo
