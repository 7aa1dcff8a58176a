#pragma once

#include <optional>
#include <string_view>

namespace wendlo {

// The panes of the settings window, in tab order.
enum class SettingsPane { general, shortcuts, about };

inline constexpr SettingsPane allSettingsPanes[] = {SettingsPane::general, SettingsPane::shortcuts,
                                                    SettingsPane::about};

// "general", "shortcuts", "about": the value carried by the open-settings notification.
std::string_view rawValue(SettingsPane pane);
// The pane whose raw value is `value`; nothing for any other string.
std::optional<SettingsPane> settingsPaneFromRawValue(std::string_view value);
// The tab label, also the end of the window title: "General", "Shortcuts", "About".
std::string_view paneTitle(SettingsPane pane);
// The name of the system symbol on the tab: "gearshape", "keyboard", "info.circle".
std::string_view paneSymbol(SettingsPane pane);

} // namespace wendlo
