#pragma once

#include "permissions/PermissionStatusCoordinator.h"
#include "platform/DesktopWording.h"
#include "platform/HeldShortcuts.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>

class QLabel;
class QPushButton;

namespace wendlo {

// The welcome window's content, 560 by 460 points: the app's symbol, the welcome, one row per
// permission with its status control, the privacy note, and "Not now" / "Continue". It reads the
// coordinator's snapshot (re-rendered whenever the snapshot changes; a missing entry counts as not
// granted) and never reads a live grant itself. A row that is not granted offers "Allow…" until the
// user presses it once in this window, and "Open System Settings" from then on. Escape runs
// `onNotNow`, Return and Enter run `onContinue`, as the buttons do. The texts are the desktop's
// (`wording`); where it has no settings to open, a row keeps its request button. Below the rows, while
// another program keeps some of the shortcuts, it says which, who keeps them and how to free them; the
// window grows by that notice's height.
class PermissionOnboardingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 560;
    static constexpr int height = 460;

    PermissionOnboardingView(std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator,
                             std::function<void()> onContinue, std::function<void()> onNotNow,
                             QWidget* parent = nullptr, const DesktopWording& wording = macDesktopWording(),
                             std::shared_ptr<HeldShortcuts> heldShortcuts = nullptr);

    // The row's status control as shown now ("Granted", "Allow…" or "Open System Settings"), and the
    // widgets a test presses or probes.
    QString statusControlText(PermissionCapability capability) const;
    QWidget* statusControl(PermissionCapability capability) const;
    QPushButton* notNowButton() const { return notNowButton_; }
    QPushButton* continueButton() const { return continueButton_; }
    class HeldShortcutsNotice* heldShortcutsNotice() const {
        return heldShortcutsNotice_;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Row {
        QWidget* granted = nullptr;
        QPushButton* allow = nullptr;
        QPushButton* openSystemSettings = nullptr;
    };
    QWidget* makeRow(PermissionCapability capability);
    void renderStatuses();
    void fitHeight();

    std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator_;
    std::function<void()> onContinue_;
    std::function<void()> onNotNow_;
    const DesktopWording& wording_;
    class HeldShortcutsNotice* heldShortcutsNotice_ = nullptr;
    Subscription heldShortcutsSubscription_;
    std::set<PermissionCapability> capabilitiesAlreadyRequested_;
    std::map<PermissionCapability, Row> rows_;
    QPushButton* notNowButton_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    Subscription statusSubscription_;
};

} // namespace wendlo
