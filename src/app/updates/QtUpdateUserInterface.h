#pragma once

#include "app/updates/FeedUpdater.h"

namespace wendlo {

// The updater's messages as small non-modal dialogs.
class QtUpdateUserInterface final : public UpdateUserInterface {
public:
    void showNoUpdateAvailable(const std::string& currentVersion) override;
    void showUpdateError(const std::string& description) override;
    void offerUpdate(const FeedRelease& release, std::function<void(bool)> answer) override;
};

// Opens a verified package with the desktop's handler for its type (the software installer for a
// Debian package).
class DesktopPackageInstaller final : public PackageInstaller {
public:
    bool install(const std::string& packagePath) override;
};

} // namespace wendlo
