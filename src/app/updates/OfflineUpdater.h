#pragma once

#include "app/updates/Updater.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <memory>
#include <string>

namespace wendlo {

// An updater with no feed to read, for the simulated desktop and for an X11 desktop whose preferences
// are kept in memory (the tests'): a check finds the running version the newest at once. The automatic-checks
// setting is kept in the user defaults as the real one keeps it.
class OfflineUpdater final : public Updater {
public:
    OfflineUpdater(std::shared_ptr<UserDefaults> userDefaults, std::string currentVersion)
        : userDefaults_(std::move(userDefaults)), currentVersion_(std::move(currentVersion)) {}

    bool canCheckForUpdates() const override { return true; }
    [[nodiscard]] Subscription observeCanCheckForUpdates(std::function<void(const bool&)> observer) override {
        observer(true);
        return {};
    }
    bool automaticallyChecksForUpdates() const override {
        const auto stored = userDefaults_->objectForKey("automaticallyChecksForUpdates");
        return !stored || !stored->booleanValue() || *stored->booleanValue();
    }
    void setAutomaticallyChecksForUpdates(bool enabled) override {
        userDefaults_->setObject(CFValue::boolean(enabled), "automaticallyChecksForUpdates");
    }
    void checkForUpdatesOnUserBehalf() override {
        log_.info("no update available: %{public}s is the newest version", currentVersion_);
    }

private:
    std::shared_ptr<UserDefaults> userDefaults_;
    std::string currentVersion_;
    Logger log_{LogCategory::softwareUpdates};
};

} // namespace wendlo
