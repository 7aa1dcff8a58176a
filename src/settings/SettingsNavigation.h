#pragma once

#include "platform/NotificationCenter.h"
#include "platform/SharedApplication.h"
#include "settings/SettingsPane.h"

#include <string_view>

namespace wendlo {

// Posted on the default centre, with no object, just before the settings window is asked to open; the
// user info holds the pane's raw value, a std::string, under `settingsPaneUserInfoKey`.
inline constexpr std::string_view openSettingsPaneNotification = "tech.quillon.wendlo.open-settings-pane";
inline constexpr std::string_view settingsPaneUserInfoKey = "pane";
// The action that the settings scene answers by opening or raising the settings window.
inline constexpr std::string_view showSettingsWindowAction = "showSettingsWindow:";

// The one way the program opens the settings window on a pane: posts the notification (so that an open
// settings window switches pane), activates the application ignoring other applications, then sends
// "showSettingsWindow:" to no target. When nobody handles the action, logs so and does nothing more.
void openSettingsWindow(SettingsPane pane, NotificationCenter& defaultCenter, SharedApplication& application);

} // namespace wendlo
