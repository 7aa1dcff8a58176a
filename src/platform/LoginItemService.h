#pragma once

#include "platform/Expected.h"

namespace wendlo {

// The registration of the running application itself as a login item, with the platform's values.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// The main application's login-item service (SMAppService mainAppService on macOS). The system's
// registration is the only record: nothing about it is kept by the program, and `status` always reads
// it afresh, so a change made outside the program shows. Main thread only.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() const = 0;
    // Registering while registered succeeds and refreshes the registration.
    virtual Expected<void> registerApplication() = 0;
    // Unregistering while not registered fails, with a description.
    virtual Expected<void> unregisterApplication() = 0;
};

} // namespace wendlo
