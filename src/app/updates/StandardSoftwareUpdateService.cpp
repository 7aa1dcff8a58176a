/*
 * Passes update requests and the automatic-checks setting on to an updater, and copies the
 * updater's can-check flag into its own observable value through a subscription made in create.
 */
#include "app/updates/StandardSoftwareUpdateService.h"

namespace wendlo {

StandardSoftwareUpdateService::StandardSoftwareUpdateService(std::shared_ptr<Updater> updater)
    : updater_(std::move(updater)) {}

std::shared_ptr<StandardSoftwareUpdateService>
StandardSoftwareUpdateService::create(std::shared_ptr<Updater> updater) {
    // The object needs a shared owner before a weak pointer to it can exist, so subscribing
    // happens here and not in the constructor. The weak capture keeps the observer from prolonging
    // the service's life.
    std::shared_ptr<StandardSoftwareUpdateService> service(
        new StandardSoftwareUpdateService(std::move(updater)));
    std::weak_ptr<StandardSoftwareUpdateService> weakService = service;
    service->canCheckForUpdatesSubscription_ =
        service->updater_->observeCanCheckForUpdates([weakService](const bool& value) {
            if (auto strong = weakService.lock()) {
                strong->canCheckForUpdates_.set(value);
            }
        });
    service->log_.info("software updater started");
    return service;
}

bool StandardSoftwareUpdateService::automaticallyChecksForUpdates() const {
    return updater_->automaticallyChecksForUpdates();
}

void StandardSoftwareUpdateService::setAutomaticallyChecksForUpdates(bool enabled) {
    updater_->setAutomaticallyChecksForUpdates(enabled);
    log_.info("Automatic update checks set to %{bool,public}d.", enabled);
}

// Whether a check really starts is the updater's decision.
void StandardSoftwareUpdateService::checkForUpdates() {
    log_.info("User-initiated update check requested.");
    updater_->checkForUpdatesOnUserBehalf();
}

} // namespace wendlo
