#pragma once

#include "app/updates/Updater.h"
#include "platform/Logging.h"
#include "switcher/SwitcherProtocols.h"

#include <memory>

namespace wendlo {

// The program's update service: it starts the updater, mirrors the updater's can-check flag into an
// observable property (false until the updater first reports it), exposes the automatic-checks
// setting and starts a check when the user asks. Main thread only.
class StandardSoftwareUpdateService final
    : public SoftwareUpdateService,
      public std::enable_shared_from_this<StandardSoftwareUpdateService> {
public:
    // Use `create`: the flag observation holds the service weakly.
    static std::shared_ptr<StandardSoftwareUpdateService> create(std::shared_ptr<Updater> updater);

    bool canCheckForUpdates() const override { return canCheckForUpdates_.get(); }
    [[nodiscard]] Subscription observeCanCheckForUpdates(std::function<void(const bool&)> observer) override {
        return canCheckForUpdates_.observe(std::move(observer));
    }
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdates() override;

private:
    explicit StandardSoftwareUpdateService(std::shared_ptr<Updater> updater);

    std::shared_ptr<Updater> updater_;
    ObservableValue<bool> canCheckForUpdates_{false};
    Subscription canCheckForUpdatesSubscription_;
    Logger log_{LogCategory::softwareUpdates};
};

} // namespace wendlo
