#pragma once

#include "platform/LoginItemService.h"

#include <optional>
#include <string>

namespace wendlo {

// The login-item registry of the simulated session. Registering enables the item, or leaves it
// awaiting the user's approval when the session is set to ask for it; unregistering an item that is
// not registered fails as the system's service does. A failure set by a test or a scenario answers
// every call of that kind until it is cleared, and changes nothing.
class SimulatedLoginItemService final : public LoginItemService {
public:
    LoginItemStatus status() const override { return status_; }
    Expected<void> registerApplication() override;
    Expected<void> unregisterApplication() override;

    // Test controls. `setStatus` stands for a change made outside the program (System Settings).
    void setStatus(LoginItemStatus status) { status_ = status; }
    void setRequiresApproval(bool requiresApproval) { requiresApproval_ = requiresApproval; }
    // The failure's text; nothing clears it.
    void setRegisterFailure(const std::optional<std::string>& message) {
        registerFailure_ = failureOf(message);
    }
    void setUnregisterFailure(const std::optional<std::string>& message) {
        unregisterFailure_ = failureOf(message);
    }

private:
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
    bool requiresApproval_ = false;
    static std::optional<Failure> failureOf(const std::optional<std::string>& message) {
        return message ? std::optional<Failure>(Failure(*message)) : std::nullopt;
    }

    std::optional<Failure> registerFailure_;
    std::optional<Failure> unregisterFailure_;
};

} // namespace wendlo
