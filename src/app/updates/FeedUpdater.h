#pragma once

#include "app/updates/UpdateFeed.h"
#include "app/updates/UpdateTransfer.h"
#include "app/updates/Updater.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace wendlo {

// What the updater shows the user. Background checks show only an offer; checks the user asked for
// also show "up to date" and failures.
class UpdateUserInterface {
public:
    virtual ~UpdateUserInterface() = default;
    virtual void showNoUpdateAvailable(const std::string& currentVersion) = 0;
    virtual void showUpdateError(const std::string& description) = 0;
    // `answer` is called once, with true when the user agrees to install.
    virtual void offerUpdate(const FeedRelease& release, std::function<void(bool)> answer) = 0;
    // No package installer is known: the downloaded package and the apt command that installs it.
    virtual void showManualInstallation(const FeedRelease& release, const std::string& packagePath) = 0;
};

// How handing a package to an installer went.
struct PackageHandOff {
    enum class Outcome { handedOver, noInstallerKnown, failed };
    Outcome outcome;
    std::string detail; // the installer when handed over, what went wrong when failed
};

// Hands a verified Debian package to a package installer, which asks the user before it installs.
class PackageInstaller {
public:
    virtual ~PackageInstaller() = default;
    virtual PackageHandOff install(const std::string& packagePath) = 0;
};

struct UpdaterConfiguration {
    std::string feedAddress;     // https, or http to a loopback address
    std::string publicKeyBase64; // the Ed25519 key that signs packages
    std::string currentVersion;
    std::string downloadFolder; // where verified packages are kept for the installer
    std::chrono::milliseconds firstBackgroundCheckDelay = std::chrono::minutes(1);
    std::chrono::milliseconds backgroundCheckInterval = std::chrono::hours(24);
    std::chrono::milliseconds transferTimeout = std::chrono::seconds(30); // without a byte arriving
    std::chrono::milliseconds feedDeadline = std::chrono::minutes(1);     // for the whole feed
    std::chrono::milliseconds packageDeadline = std::chrono::minutes(30); // for the whole package
    std::uint64_t maximumFeedSize = 1024 * 1024;
    std::uint64_t maximumPackageSize = 512ull * 1024 * 1024;
};

// Key of the automatic-checks setting in the user defaults (a boolean; on when absent).
inline constexpr std::string_view automaticUpdateChecksDefaultsKey = "automaticallyChecksForUpdates";

// An updater over an RSS feed of releases fetched with Qt's network access, each download held to
// its size cap, its deadline and the address rule at every redirect (see UpdateTransfer.h). A newer
// release's Debian package is downloaded, its length, Ed25519 signature (against the built-in key)
// and format checked, and only then offered; nothing downloaded is opened or run before it verifies
// and the user agrees.
// Main thread only; needs a running Qt event loop.
class FeedUpdater final : public QObject, public Updater {
public:
    FeedUpdater(UpdaterConfiguration configuration, std::shared_ptr<UserDefaults> userDefaults,
                std::shared_ptr<UpdateUserInterface> userInterface,
                std::shared_ptr<PackageInstaller> installer);
    ~FeedUpdater() override;

    bool canCheckForUpdates() const override { return canCheck_.get(); }
    [[nodiscard]] Subscription observeCanCheckForUpdates(std::function<void(const bool&)> observer) override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdatesOnUserBehalf() override { startCheck(CheckOrigin::user); }

    // For tests: start a background check now.
    void checkInBackgroundForTesting() { startCheck(CheckOrigin::background); }

private:
    enum class CheckOrigin { user, background };

    void startCheck(CheckOrigin origin);
    void feedArrived(QNetworkReply* reply);
    void packageArrived(QNetworkReply* reply, const FeedRelease& release);
    void offer(const FeedRelease& release, const std::string& packagePath);
    void fail(const std::string& description);
    void finishCheck();
    void scheduleBackgroundChecks();
    QNetworkReply* get(const std::string& address, const std::string& what, std::uint64_t maximumSize,
                       std::chrono::milliseconds deadline);

    UpdaterConfiguration configuration_;
    std::shared_ptr<UserDefaults> userDefaults_;
    std::shared_ptr<UpdateUserInterface> userInterface_;
    std::shared_ptr<PackageInstaller> installer_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QTimer backgroundTimer_;
    ObservableValue<bool> canCheck_{false};
    CheckOrigin origin_ = CheckOrigin::background;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Logger log_{LogCategory::softwareUpdates};
};

} // namespace wendlo
