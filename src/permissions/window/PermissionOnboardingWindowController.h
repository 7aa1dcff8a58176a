#pragma once

#include "permissions/PermissionStatusCoordinator.h"
#include "permissions/window/PermissionOnboardingView.h"
#include "platform/ApplicationWindows.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/qt/QtApplicationWindow.h"

#include <memory>

namespace wendlo {

// Owns the welcome window and the application's activation policy while it is shown. Main thread only;
// create it with `make`, since the window's actions and close observers hold it weakly.
//
// Hidden (no window) or showing (a window). While showing: the policy is regular (Dock icon), the
// coordinator polls every 0.5 s, and a close of the window, whichever way, returns to hidden. On close
// the policy goes back to accessory at once, or, while another titled window of the program (the
// settings) stays open, when the last of them closes; a new `show` cancels that pending return. A
// closed window is destroyed on the next pass of the main queue, once its close handling has unwound.
class PermissionOnboardingWindowController final
    : public std::enable_shared_from_this<PermissionOnboardingWindowController> {
public:
    static constexpr const char* windowTitle = "Welcome to Wendlo";
    // The capabilities whose absence opens the window at launch. Screen Recording never does.
    static constexpr PermissionCapability requiredCapabilities[] = {PermissionCapability::accessibility};

    static std::shared_ptr<PermissionOnboardingWindowController>
    make(std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator,
         std::shared_ptr<SharedApplication> application, std::shared_ptr<ApplicationWindowList> windowList,
         std::shared_ptr<RunLoop> mainRunLoop, const DesktopWording& wording = macDesktopWording(),
         std::shared_ptr<HeldShortcuts> heldShortcuts = nullptr);
    ~PermissionOnboardingWindowController();

    // Shows the window when a required permission is missing; logs that it was skipped otherwise.
    void showIfNeeded();
    // Brings the open window forward, or shows a new one.
    void present();
    void closeWindow();

    bool isShowing() const { return window_ != nullptr; }
    // The open window and its content; null while hidden.
    QtApplicationWindow* window() const { return window_.get(); }
    PermissionOnboardingView* view() const { return view_; }

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    PermissionOnboardingWindowController(
        ConstructionKey, std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator,
        std::shared_ptr<SharedApplication> application, std::shared_ptr<ApplicationWindowList> windowList,
        std::shared_ptr<RunLoop> mainRunLoop, const DesktopWording& wording,
        std::shared_ptr<HeldShortcuts> heldShortcuts);

private:
    void show();
    void handleWindowWillClose(ApplicationWindowIdentifier closing);
    bool hasOtherVisibleStandardWindow(std::optional<ApplicationWindowIdentifier> excluding) const;
    void scheduleActivationPolicyRestoration();

    std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator_;
    std::shared_ptr<SharedApplication> application_;
    std::shared_ptr<ApplicationWindowList> windowList_;
    std::shared_ptr<RunLoop> mainRunLoop_;
    const DesktopWording& wording_;
    std::shared_ptr<HeldShortcuts> heldShortcuts_;
    std::shared_ptr<QtApplicationWindow> window_;
    PermissionOnboardingView* view_ = nullptr; // owned by `window_`
    Subscription windowWillCloseObserver_;
    Subscription activationPolicyRestorationObserver_;
};

} // namespace wendlo
