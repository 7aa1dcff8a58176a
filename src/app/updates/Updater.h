#pragma once

#include "platform/Observable.h"

#include <functional>

namespace wendlo {

// The software-update component behind the update service: it checks a feed of releases in the
// background while automatic checks are on, and on the user's request; it offers only verified
// packages and installs only what the user agreed to.
class Updater {
public:
    virtual ~Updater() = default;
    // Whether a check may be started now (false while one runs). The observer is called at once with
    // the current value, then with every new one.
    virtual bool canCheckForUpdates() const = 0;
    [[nodiscard]] virtual Subscription
    observeCanCheckForUpdates(std::function<void(const bool&)> observer) = 0;
    // Persisted by the updater itself.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    virtual void checkForUpdatesOnUserBehalf() = 0;
};

} // namespace wendlo
