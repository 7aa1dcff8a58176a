#pragma once

#include "platform/LoginItemService.h"

namespace wendlo {

// The login-item registry of the simulated session. Registering enables the item, or leaves it
// awaiting the user's approval when the session is set to ask for it; unregistering an item that is
// not registered fails as the system's service does. A failure set by a test or a scenario answers
// every call of that kind until it is cleared, and changes nothing.
class SimulatedLoginItemService final : public LoginItemService {
public:
    LoginItemStatus status() const override { return status_; }
    LoginItemFailure registerApplication() override;
    LoginItemFailure unregisterApplication() override;

    // Test controls. `setStatus` stands for a change made outside the program (System Settings).
    void setStatus(LoginItemStatus status) { status_ = status; }
    void setRequiresApproval(bool requiresApproval) { requiresApproval_ = requiresApproval; }
    void setRegisterFailure(LoginItemFailure failure) { registerFailure_ = std::move(failure); }
    void setUnregisterFailure(LoginItemFailure failure) { unregisterFailure_ = std::move(failure); }

private:
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
    bool requiresApproval_ = false;
    LoginItemFailure registerFailure_;
    LoginItemFailure unregisterFailure_;
};

} // namespace wendlo
