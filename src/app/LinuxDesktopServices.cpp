/*
 * Fills the platform services with their Qt, XDG and file-backed implementations for a Linux
 * desktop. Whether the caller supplies preferences decides both where settings live and which
 * updater is used: supplied ones go with the offline updater, otherwise a property list file goes
 * with the feed updater. The updater shares the same settings object as the rest of the services.
 */
#include "app/LinuxDesktopServices.h"

#include "app/updates/DebianPackageInstaller.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/OfflineUpdater.h"
#include "app/updates/PackageSignature.h"
#include "app/updates/QtUpdateUserInterface.h"
#include "platform/posix/PropertyListFileUserDefaults.h"
#include "platform/posix/XdgAutostartLoginItemService.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QtScreens.h"
#include "platform/qt/QtSharedApplication.h"

#include <QStandardPaths>
#include <string_view>

namespace wendlo {

namespace {

constexpr std::string_view updateFeedDefaultsKey = "updateFeedURL";
constexpr std::string_view defaultUpdateFeed = "https://wendlo.quillon.tech/appcast.xml";

// A stored value that is missing or not a string falls back to the default feed. The address is
// read once, when the updater is built.
std::string updateFeedAddress(const UserDefaults& defaults) {
    if (const auto stored = defaults.objectForKey(updateFeedDefaultsKey)) {
        if (const CFString* text = stored->stringValue()) {
            return std::string(*text);
        }
    }
    return std::string(defaultUpdateFeed);
}

std::shared_ptr<Updater> feedUpdater(const std::shared_ptr<UserDefaults>& userDefaults) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return std::make_shared<FeedUpdater>(
        UpdaterConfiguration{.feedAddress = updateFeedAddress(*userDefaults),
                             .publicKeyBase64 = std::string(wendloReleasePublicKey),
                             .currentVersion = WENDLO_VERSION,
                             .downloadFolder = (cache + "/updates").toStdString()},
        userDefaults, std::make_shared<QtUpdateUserInterface>(),
        std::make_shared<DebianPackageInstaller>(userDefaults));
}

} // namespace

void addLinuxDesktopServices(PlatformServices& services, std::shared_ptr<NotificationCenter> defaultCenter,
                             std::shared_ptr<UserDefaults> preferences) {
    services.application = std::make_shared<QtSharedApplication>(std::move(defaultCenter));
    services.loginItems = XdgAutostartLoginItemService::forCurrentProcess();
    services.applicationWindows = std::make_shared<ApplicationWindowList>();
    // One object serves as both the screen list and the pointer location, so both services share
    // its lifetime.
    auto screens = std::make_shared<QtScreens>();
    services.screens = screens;
    services.pointerLocation = screens;
    services.pasteboard = std::make_shared<QtPasteboard>();
    if (preferences) {
        // The settings are moved in first, and the updater is then built from
        // services.userDefaults, because preferences is empty after the move.
        services.userDefaults = std::move(preferences);
        services.updater = std::make_shared<OfflineUpdater>(services.userDefaults, WENDLO_VERSION);
    } else {
        services.userDefaults = std::make_shared<PropertyListFileUserDefaults>();
        services.updater = feedUpdater(services.userDefaults);
    }
}

// The returned function holds the loop weakly: it does not keep the loop alive, and calling it
// after the loop is gone does nothing.
std::function<void(bool tracking)> qtLoopEventTracking(const std::shared_ptr<QtRunLoop>& runLoop) {
    return [runLoop = std::weak_ptr<QtRunLoop>(runLoop)](bool tracking) {
        if (auto loop = runLoop.lock()) {
            loop->setEventTracking(tracking);
        }
    };
}

} // namespace wendlo
