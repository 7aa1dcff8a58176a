#include "platform/simulated/SimulatedLoginItemService.h"

namespace wendlo {

Expected<void> SimulatedLoginItemService::registerApplication() {
    if (registerFailure_) {
        return *registerFailure_;
    }
    if (requiresApproval_) {
        status_ = LoginItemStatus::requiresApproval;
        return Failure(
            "Operation not permitted: the login item needs the user's approval in System Settings");
    }
    status_ = LoginItemStatus::enabled;
    return {};
}

Expected<void> SimulatedLoginItemService::unregisterApplication() {
    if (unregisterFailure_) {
        return *unregisterFailure_;
    }
    if (status_ == LoginItemStatus::notRegistered || status_ == LoginItemStatus::notFound) {
        return Failure("Operation not permitted: the application is not registered as a login item");
    }
    status_ = LoginItemStatus::notRegistered;
    return {};
}

} // namespace wendlo
