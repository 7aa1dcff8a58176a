#pragma once

#include "settings/window/SettingsControls.h"
#include "settings/window/SettingsWindowServices.h"

#include <QPushButton>
#include <QWidget>
#include <memory>

namespace wendlo {

// The version and bundle identifier, the update controls, both permissions with their System Settings
// buttons, and the way back to the welcome window. While the pane is on screen it reads the permission
// statuses again every second (one repeating run-loop timer, started when the pane appears and
// stopped when it disappears), and also each time the application becomes active.
class AboutPane final : public QWidget {
    Q_OBJECT
public:
    static constexpr double permissionPollInterval = 1.0;

    explicit AboutPane(const SettingsWindowServices& services, QWidget* parent = nullptr);
    ~AboutPane() override;

    int permissionRefreshTrigger() const { return permissionRefreshTrigger_; }
    bool isPolling() const { return permissionPollTimer_ != nullptr; }
    PermissionStatusBadge* badge(PermissionCapability capability) const;
    QString permissionsFooterText() const;
    class HeldShortcutsNotice* heldShortcutsNotice() const {
        return heldShortcutsNotice_;
    }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startPermissionPolling();
    void stopPermissionPolling();
    void advancePermissionRefreshTrigger();
    void showPermissionStatuses();

    SettingsWindowServices services_;
    int permissionRefreshTrigger_ = 0;
    std::shared_ptr<Timer> permissionPollTimer_;
    SwitchToggle* automaticChecks_;
    QPushButton* checkNow_;
    PermissionStatusBadge* accessibilityBadge_;
    PermissionStatusBadge* screenRecordingBadge_;
    QLabel* permissionsFooter_;
    class HeldShortcutsNotice* heldShortcutsNotice_ = nullptr; // none where nothing holds shortcuts
    Subscription canCheckSubscription_;
    Subscription becameActiveSubscription_;
};

} // namespace wendlo
