/*
 * Sends the pane and the request for the window by separate routes: the notification carries the
 * pane's raw value, while the action, sent after activation, names no pane.
 */
#include "settings/SettingsNavigation.h"

#include "platform/Logging.h"

#include <string>

namespace wendlo {

void openSettingsWindow(SettingsPane pane, NotificationCenter& defaultCenter,
                        SharedApplication& application) {
    Notification notification{std::string(openSettingsPaneNotification), {}};
    notification.userInfo.emplace(std::string(settingsPaneUserInfoKey), std::string(rawValue(pane)));
    defaultCenter.post(notification);
    application.activateIgnoringOtherApplications();
    if (!application.sendAction(showSettingsWindowAction)) {
        Logger{LogCategory::preferences}.error("showSettingsWindow: action was not handled");
    }
}

} // namespace wendlo
