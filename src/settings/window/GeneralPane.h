#pragma once

#include "settings/window/SettingsControls.h"
#include "settings/window/SettingsWindowServices.h"

#include <QWidget>
#include <memory>

namespace wendlo {

class LaunchAtLoginConfigurator;

// Launch at login, the menu-bar icon, live previews and the overlay layout. Every control writes its
// one field of the preferences at once (no Apply) and follows the record when it changes elsewhere.
// The launch-at-login switch always shows what the login-item service reports: read when the pane
// appears and again after each attempt to change it, so a refused or pending registration shows off.
// The previews switch is greyed out, at its stored value, while Screen Recording is not granted; the
// grant is read again each time the application becomes active.
class GeneralPane final : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPane(const SettingsWindowServices& services, QWidget* parent = nullptr);
    ~GeneralPane() override;

    bool launchAtLoginEnabled() const { return launchAtLoginEnabled_; }
    int permissionRefreshTrigger() const { return permissionRefreshTrigger_; }
    void refreshLaunchAtLoginState();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPreferences(const SwitcherPreferences& preferences);
    void refreshPreviewsSection();

    SettingsWindowServices services_;
    // Made afresh with each pane: it keeps nothing of its own.
    std::unique_ptr<LaunchAtLoginConfigurator> launchAtLoginConfigurator_;
    bool launchAtLoginEnabled_ = false;
    int permissionRefreshTrigger_ = 0;
    SwitchToggle* launchAtLogin_;
    SwitchToggle* menuBarIcon_;
    SwitchToggle* previews_;
    QWidget* previewsGrantedFooter_;
    QWidget* previewsRequirementFooter_;
    SegmentedPicker* layoutPicker_;
    SegmentedPicker* cardSizePicker_;
    Subscription preferencesSubscription_;
    Subscription becameActiveSubscription_;
};

} // namespace wendlo
