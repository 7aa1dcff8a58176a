#pragma once

#include "platform/Expected.h"
#include "settings/SettingsPane.h"
#include "settings/window/SettingsWindowServices.h"

#include <memory>
#include <optional>
#include <string>

namespace wendlo {

class SettingsWindow;

// Owns the settings window and answers the ways the program opens it: the open-settings notification
// chooses the pane (remembered when the window is not open yet, so that the next opening shows it), and
// `showWindow` opens or raises the window, as the "showSettingsWindow:" action does. The window is
// made on first opening and only in a program that runs a Qt application; without one, nothing opens.
class SettingsWindowController {
public:
    explicit SettingsWindowController(SettingsWindowServices services);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    void showWindow();
    void closeWindow();
    bool isWindowVisible() const;
    // The pane the window shows, or the one it will open on.
    SettingsPane selectedPane() const;
    // Empty while no window exists.
    std::string windowTitle() const;
    SettingsWindow* window() const { return window_.get(); }

    // Operates a control of the shown pane by its label, as a click would, and answers what changed
    // ("\"Card size\": Medium → Large"), or fails with why nothing could be done.
    Expected<std::string> toggle(const std::string& label);
    Expected<std::string> pick(const std::string& label, const std::string& option);

    // Draws the open window into a PNG file at `path`.
    Expected<void> renderToPng(const std::string& path) const;

private:
    void handleOpenSettingsPane(const Notification& notification);
    void windowWasHidden();

    SettingsWindowServices services_;
    SettingsPane requestedPane_ = SettingsPane::general;
    std::unique_ptr<SettingsWindow> window_;
    std::optional<ApplicationWindowIdentifier> listedWindow_;
    Subscription openSettingsPaneSubscription_;
};

} // namespace wendlo
