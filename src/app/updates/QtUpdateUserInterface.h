/*
 * Turns the updater's calls into Qt message boxes; it keeps no state of its own, so each call
 * opens a separate box.
 */
#pragma once

#include "app/updates/FeedUpdater.h"

namespace wendlo {

// The updater's messages as small non-modal dialogs.
class QtUpdateUserInterface final : public UpdateUserInterface {
public:
    void showNoUpdateAvailable(const std::string& currentVersion) override;
    void showUpdateError(const std::string& description) override;
    void offerUpdate(const FeedRelease& release, std::function<void(bool)> answer) override;
    void showManualInstallation(const FeedRelease& release, const std::string& packagePath) override;
};

} // namespace wendlo
