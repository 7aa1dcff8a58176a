/*
 * Forwards the launch-at-login switch to the login-item service and logs the result. The caller
 * gets no error back; it has to ask for the state again to learn whether a change took hold.
 */
#include "settings/LaunchAtLoginConfigurator.h"

namespace wendlo {

void LaunchAtLoginConfigurator::setLaunchAtLoginEnabled(bool enabled) {
    const Expected<void> changed =
        enabled ? loginItemService_->registerApplication() : loginItemService_->unregisterApplication();
    if (!changed) {
        log_.error("failed to set launch-at-login to %{bool}d: %{public}s", enabled,
                   changed.failure().message());
        return;
    }
    if (enabled) {
        log_.info("launch-at-login registered");
    } else {
        log_.info("launch-at-login unregistered");
    }
}

bool LaunchAtLoginConfigurator::isLaunchAtLoginEnabled() const {
    return loginItemService_->status() == LoginItemStatus::enabled;
}

} // namespace wendlo
