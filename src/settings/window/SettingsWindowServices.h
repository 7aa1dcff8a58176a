#pragma once

#include "platform/ApplicationWindows.h"
#include "platform/DesktopWording.h"
#include "platform/HeldShortcuts.h"
#include "platform/LoginItemService.h"
#include "platform/NotificationCenter.h"
#include "platform/Observable.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "settings/SettingsPaneTexts.h"
#include "switcher/SwitcherProtocols.h"

#include <functional>
#include <memory>
#include <string_view>

namespace wendlo {

// What the settings window reads and drives, all owned by the application delegate.
struct SettingsWindowServices {
    std::shared_ptr<PreferencesProviding> preferences;
    std::shared_ptr<PermissionStatusProviding> permissions;
    std::shared_ptr<SoftwareUpdateService> softwareUpdates;
    std::shared_ptr<LoginItemService> loginItems;
    std::shared_ptr<RunLoop> runLoop;
    std::shared_ptr<NotificationCenter> defaultCenter;
    // The program's window list, told as the window opens and closes; none in some tests.
    std::shared_ptr<ApplicationWindowList> applicationWindows;
    ApplicationIdentity identity;
    // Presents the welcome window, or brings an open one to the front.
    std::function<void()> showWelcomeWindow;
    // The desktop's words, and the shortcuts another program keeps (none where nothing can).
    const DesktopWording* wording = &macDesktopWording();
    std::shared_ptr<HeldShortcuts> heldShortcuts;
};

// A registration with a notification centre that ends when the subscription does.
[[nodiscard]] inline Subscription observeNotification(const std::shared_ptr<NotificationCenter>& center,
                                                      std::string_view name,
                                                      NotificationCenter::Handler handler) {
    const NotificationObservationToken token = center->addObserver(name, std::move(handler));
    std::weak_ptr<NotificationCenter> weakCenter = center;
    return Subscription(std::shared_ptr<void>(new char, [weakCenter, token](void* registration) {
        delete static_cast<char*>(registration);
        if (auto strongCenter = weakCenter.lock()) {
            strongCenter->removeObserver(token);
        }
    }));
}

} // namespace wendlo
