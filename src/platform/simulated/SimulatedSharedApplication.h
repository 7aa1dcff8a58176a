#pragma once

#include "platform/ActionHandlerTable.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedApplication.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// The application object over the simulated desktop. Activation brings the program's own process to
// the front of the desktop (when the desktop runs it) and is recorded; an action is handled only when a
// handler was registered for its name, as a scene or view of the program registers one in the real
// responder chain. The activation policy is the desktop's own application's (so the workspace lists the
// change), or kept here when the desktop does not run the program. When given a default centre, the
// program's becoming frontmost is posted there as "NSApplicationDidBecomeActiveNotification" from the
// main queue. Every call is recorded in order, for tests.
class SimulatedSharedApplication final : public SharedApplication {
public:
    explicit SimulatedSharedApplication(std::shared_ptr<SimulatedDesktop> desktop = nullptr,
                                        std::shared_ptr<NotificationCenter> defaultCenter = nullptr);

    void activateIgnoringOtherApplications() override;
    bool sendAction(std::string_view action) override;
    ActivationPolicy activationPolicy() const override;
    bool setActivationPolicy(ActivationPolicy policy) override;

    // Makes `action` handled from now on; the handler runs each time the action is sent.
    void setActionHandler(std::string_view action, std::function<void()> handler) override {
        actionHandlers_.set(action, std::move(handler));
    }
    void removeActionHandler(std::string_view action) override { actionHandlers_.remove(action); }

    struct Call {
        enum class Kind { activateIgnoringOtherApplications, sendAction, setActivationPolicy };
        Kind kind;
        std::string action;   // for sendAction
        bool handled = false; // for sendAction
        friend bool operator==(const Call&, const Call&) = default;
    };
    const std::vector<Call>& calls() const { return calls_; }
    // The policy of every setActivationPolicy call, in order.
    const std::vector<ActivationPolicy>& activationPolicyChanges() const { return activationPolicyChanges_; }

private:
    std::shared_ptr<SimulatedDesktop> desktop_;
    std::shared_ptr<NotificationCenter> defaultCenter_;
    ActivationPolicy policyWithoutDesktop_ = ActivationPolicy::accessory;
    Subscription desktopSubscription_;
    ActionHandlerTable actionHandlers_;
    std::vector<Call> calls_;
    std::vector<ActivationPolicy> activationPolicyChanges_;
};

} // namespace wendlo
