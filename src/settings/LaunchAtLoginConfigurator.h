#pragma once

#include "platform/Logging.h"
#include "platform/LoginItemService.h"

#include <memory>

namespace wendlo {

// Turns the launch-at-login switch into a registration of the application as a login item. Keeps
// nothing: the login-item service is the only record, and the settings read the state back from it.
// Main thread only.
class LaunchAtLoginConfigurator {
public:
    explicit LaunchAtLoginConfigurator(std::shared_ptr<LoginItemService> loginItemService)
        : loginItemService_(std::move(loginItemService)) {}

    // Registers (true) or unregisters (false); the outcome is logged, a failure changes nothing else.
    void setLaunchAtLoginEnabled(bool enabled);
    // Whether the service reports the item enabled; every other status counts as off.
    bool isLaunchAtLoginEnabled() const;

private:
    std::shared_ptr<LoginItemService> loginItemService_;
    Logger log_{LogCategory::preferences};
};

} // namespace wendlo
