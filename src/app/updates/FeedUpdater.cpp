/*
 * Runs one update check at a time as a chain of callbacks on the Qt event loop. startCheck fetches
 * the feed, feedArrived picks a newer release and fetches its package, packageArrived verifies and
 * stores it, and offer asks the user and passes the file to the installer. canCheck_ is false from
 * the start of a check until finishCheck, which each ending must reach, directly or through fail,
 * or no later check could start. origin_ remembers who began the check and decides whether a
 * failure or an "up to date" result is shown or only logged.
 */
#include "app/updates/FeedUpdater.h"

#include "app/updates/DebianPackage.h"
#include "app/updates/PackageSignature.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>

namespace wendlo {
namespace {

// The package's file name from its address, reduced to characters that cannot leave the folder.
QString safePackageFileName(const FeedRelease& release) {
    QString name = QUrl(QString::fromStdString(release.packageAddress)).fileName();
    QString safe;
    for (const QChar character : name) {
        const bool allowed = (character >= u'a' && character <= u'z') ||
                             (character >= u'A' && character <= u'Z') ||
                             (character >= u'0' && character <= u'9') || character == u'.' ||
                             character == u'-' || character == u'_';
        // Each character outside the list becomes one underscore: "wendlo 2~rc1.deb" is stored as
        // "wendlo_2_rc1.deb".
        safe += allowed ? character : u'_';
    }
    // Leading dots would hide the file or leave a name such as "..", which is a folder. A name of
    // dots alone becomes empty here and ends as "wendlo-update.deb".
    while (safe.startsWith(u'.')) {
        safe.remove(0, 1);
    }
    if (safe.isEmpty()) {
        safe = QStringLiteral("wendlo-update");
    }
    // Installers and file managers know a package by its name's ending.
    return safe.endsWith(u".deb") ? safe : safe + QStringLiteral(".deb");
}

} // namespace

FeedUpdater::FeedUpdater(UpdaterConfiguration configuration, std::shared_ptr<UserDefaults> userDefaults,
                         std::shared_ptr<UpdateUserInterface> userInterface,
                         std::shared_ptr<PackageInstaller> installer)
    : configuration_(std::move(configuration)), userDefaults_(std::move(userDefaults)),
      userInterface_(std::move(userInterface)), installer_(std::move(installer)),
      network_(std::make_unique<QNetworkAccessManager>()) {
    // Under this policy Qt follows a redirect only once redirectAllowed() is emitted on the reply,
    // so each hop can be held to the address rule first.
    network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    backgroundTimer_.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&backgroundTimer_, &QTimer::timeout, this, [this] {
        // The first tick comes after the short initial delay, and this switches the timer to the
        // regular interval: with the defaults, 1 minute and then 24 hours. The value must fit an
        // int of milliseconds, about 24.8 days.
        backgroundTimer_.setInterval(static_cast<int>(configuration_.backgroundCheckInterval.count()));
        startCheck(CheckOrigin::background);
    });
    // canCheck_ starts false and stays so when the address is refused, which makes startCheck turn
    // down any request.
    if (!isPermittedUpdateAddress(configuration_.feedAddress)) {
        log_.error("update feed address is not https: %{public}s; updates are off",
                   configuration_.feedAddress);
        return;
    }
    canCheck_.set(true);
    scheduleBackgroundChecks();
}

FeedUpdater::~FeedUpdater() {
    *alive_ = false;
}

Subscription FeedUpdater::observeCanCheckForUpdates(std::function<void(const bool&)> observer) {
    // This call must come before the move below, which may leave observer empty.
    observer(canCheck_.get());
    return canCheck_.observe(std::move(observer));
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
    if (const auto stored = userDefaults_->objectForKey(automaticUpdateChecksDefaultsKey)) {
        // A stored value of another type is treated like an absent one, so checks stay on.
        if (const bool* value = stored->booleanValue()) {
            return *value;
        }
    }
    return true;
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    userDefaults_->setObject(CFValue::boolean(enabled), automaticUpdateChecksDefaultsKey);
    scheduleBackgroundChecks();
}

void FeedUpdater::scheduleBackgroundChecks() {
    // The address is tested here too because setAutomaticallyChecksForUpdates also leads here,
    // possibly after the constructor has refused the feed.
    if (automaticallyChecksForUpdates() && isPermittedUpdateAddress(configuration_.feedAddress)) {
        // A running timer is left alone, so switching the setting on again does not push back the
        // next check.
        if (!backgroundTimer_.isActive()) {
            backgroundTimer_.start(static_cast<int>(configuration_.firstBackgroundCheckDelay.count()));
        }
    } else {
        backgroundTimer_.stop();
    }
}

QNetworkReply* FeedUpdater::get(const std::string& address, const std::string& what,
                                std::uint64_t maximumSize, std::chrono::milliseconds deadline) {
    return startUpdateTransfer(*network_, address,
                               {what, maximumSize, configuration_.transferTimeout, deadline});
}

void FeedUpdater::startCheck(CheckOrigin origin) {
    // Tested before origin_ is set: a request made during a running check is dropped and cannot
    // change how that check reports its result.
    if (!canCheck_.get()) {
        return;
    }
    origin_ = origin;
    canCheck_.set(false);
    log_.info("checking %{public}s for updates", configuration_.feedAddress);
    QNetworkReply* reply = get(configuration_.feedAddress, "update feed", configuration_.maximumFeedSize,
                               configuration_.feedDeadline);
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] { feedArrived(reply); });
}

void FeedUpdater::feedArrived(QNetworkReply* reply) {
    // The reply is still emitting finished while this runs, so it must not be deleted directly.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        fail("the update feed could not be read: " + updateTransferFailure(*reply));
        return;
    }
    const Expected<std::vector<FeedRelease>> feed =
        parseUpdateFeed(takeUpdateTransferBody(*reply).toStdString());
    if (!feed) {
        fail("the update feed is malformed: " + feed.failure().message());
        return;
    }
    const auto current = ReleaseVersion::parse(configuration_.currentVersion);
    // If the running version does not parse, there is nothing to compare with, newest stays empty
    // and the check ends as up to date.
    const auto newest = current ? newestReleaseAfter(*feed, *current) : std::nullopt;
    if (!newest) {
        log_.info("no update available: %{public}s is the newest version", configuration_.currentVersion);
        if (origin_ == CheckOrigin::user) {
            userInterface_->showNoUpdateAvailable(configuration_.currentVersion);
        }
        finishCheck();
        return;
    }
    // A relative address is resolved against the URL the feed was finally read from, after
    // redirects: "pkg/w.deb" in a feed at /updates/feed.xml becomes /updates/pkg/w.deb on the same
    // host. An absolute address keeps its own scheme, hence the test that follows.
    const std::string address =
        reply->url().resolved(QUrl(QString::fromStdString(newest->packageAddress))).toString().toStdString();
    if (!isPermittedUpdateAddress(address)) {
        fail("the update package address is not https: " + address);
        return;
    }
    QNetworkReply* package =
        get(address, "update package", configuration_.maximumPackageSize, configuration_.packageDeadline);
    // The release is copied into the lambda because newest is gone by the time the download ends.
    QObject::connect(package, &QNetworkReply::finished, this,
                     [this, package, release = *newest] { packageArrived(package, release); });
}

void FeedUpdater::packageArrived(QNetworkReply* reply, const FeedRelease& release) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        fail("the update package could not be downloaded: " + updateTransferFailure(*reply));
        return;
    }
    const QByteArray package = takeUpdateTransferBody(*reply);
    // A packageLength of 0 skips this comparison, and the signature alone then vouches for the
    // content.
    if (release.packageLength != 0 && static_cast<std::uint64_t>(package.size()) != release.packageLength) {
        fail("the update package has the wrong length");
        return;
    }
    // The signature is checked on the bytes in memory, and the same buffer is written later, so a
    // rejected package never reaches the download folder.
    if (!verifyPackageSignature(
            std::string_view(package.constData(), static_cast<std::size_t>(package.size())),
            release.signatureBase64, configuration_.publicKeyBase64)) {
        log_.error("update package %{public}s rejected: its signature does not verify",
                   release.displayVersion);
        fail("the update package's signature does not verify");
        return;
    }
    if (!isDebianPackage(std::string_view(package.constData(), static_cast<std::size_t>(package.size())))) {
        fail("the update package is not a Debian package");
        return;
    }
    QDir().mkpath(QString::fromStdString(configuration_.downloadFolder));
    // The folder is limited to its owner before the package goes in; the other order could leave
    // the file reachable by other accounts for a moment.
    QFile::setPermissions(QString::fromStdString(configuration_.downloadFolder),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path =
        QDir(QString::fromStdString(configuration_.downloadFolder)).filePath(safePackageFileName(release));
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves no
    // partial package at this path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.commit()) {
        fail("the update package could not be stored: " + file.errorString().toStdString());
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    offer(release, path.toStdString());
}

void FeedUpdater::offer(const FeedRelease& release, const std::string& packagePath) {
    log_.info("update %{public}s offered", release.displayVersion);
    // The answer may come after the updater is destroyed. The weak pointer expires together with
    // alive_, and the lambda then returns before it touches any member.
    std::weak_ptr<bool> alive = alive_;
    // canCheck_ stays false until the answer comes, so no second check can start while an offer is
    // open.
    userInterface_->offerUpdate(release, [this, alive, release, packagePath](bool install) {
        if (alive.expired()) {
            return;
        }
        if (!install) {
            log_.info("update %{public}s declined", release.displayVersion);
            finishCheck();
            return;
        }
        const PackageHandOff handOff = installer_->install(packagePath);
        switch (handOff.outcome) {
        case PackageHandOff::Outcome::handedOver:
            log_.info("update %{public}s handed to the package installer %{public}s", release.displayVersion,
                      handOff.detail);
            break;
        case PackageHandOff::Outcome::noInstallerKnown:
            log_.info("update %{public}s downloaded; no package installer is known, so it is installed with: "
                      "%{public}s",
                      release.displayVersion, aptInstallCommand(packagePath));
            userInterface_->showManualInstallation(release, packagePath);
            break;
        case PackageHandOff::Outcome::failed:
            // fail already finishes the check, hence the return instead of a break. After a
            // background check this failure is only logged, although the user agreed to the offer.
            fail("the package installer could not be started: " + handOff.detail);
            return;
        }
        finishCheck();
    });
}

void FeedUpdater::fail(const std::string& description) {
    log_.error("update check failed: %{public}s", description);
    if (origin_ == CheckOrigin::user) {
        userInterface_->showUpdateError(description);
    }
    finishCheck();
}

void FeedUpdater::finishCheck() {
    canCheck_.set(true);
}

} // namespace wendlo
