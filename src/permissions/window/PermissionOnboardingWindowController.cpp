/*
 * Keeps at most one welcome window open and moves the application between the accessory and
 * regular activation policies around it. `showIfNeeded` and `present` both lead to `show`, which
 * builds and raises the window, watches for its close and starts the coordinator's polling. The
 * buttons close the window, and its willClose event leads to `handleWindowWillClose`, which stops
 * the polling and settles the policy. `window_` is the state that decides whether a window has to
 * be opened.
 */
#include "permissions/window/PermissionOnboardingWindowController.h"

#include "platform/Logging.h"
#include "platform/WeakTarget.h"

#include <QVBoxLayout>

namespace wendlo {

namespace {
constexpr Logger log{LogCategory::permission};
} // namespace

// `show` and `scheduleActivationPolicyRestoration` call `shared_from_this`, so an instance has to
// be owned by a `shared_ptr` from the start.
std::shared_ptr<PermissionOnboardingWindowController> PermissionOnboardingWindowController::make(
    std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator,
    std::shared_ptr<SharedApplication> application, std::shared_ptr<ApplicationWindowList> windowList,
    std::shared_ptr<RunLoop> mainRunLoop, const DesktopWording& wording,
    std::shared_ptr<HeldShortcuts> heldShortcuts) {
    return std::make_shared<PermissionOnboardingWindowController>(
        ConstructionKey(), std::move(permissionStatusCoordinator), std::move(application),
        std::move(windowList), std::move(mainRunLoop), wording, std::move(heldShortcuts));
}

PermissionOnboardingWindowController::PermissionOnboardingWindowController(
    ConstructionKey, std::shared_ptr<PermissionStatusCoordinator> permissionStatusCoordinator,
    std::shared_ptr<SharedApplication> application, std::shared_ptr<ApplicationWindowList> windowList,
    std::shared_ptr<RunLoop> mainRunLoop, const DesktopWording& wording,
    std::shared_ptr<HeldShortcuts> heldShortcuts)
    : permissionStatusCoordinator_(std::move(permissionStatusCoordinator)),
      application_(std::move(application)), windowList_(std::move(windowList)),
      mainRunLoop_(std::move(mainRunLoop)), wording_(wording), heldShortcuts_(std::move(heldShortcuts)) {}

PermissionOnboardingWindowController::~PermissionOnboardingWindowController() {
    // Nothing is told any more: the observers end here, and the window goes without a close.
    windowWillCloseObserver_.reset();
    activationPolicyRestorationObserver_.reset();
    window_.reset();
}

// An open window is left as it is, without being raised. `status` reads the live grant, so a
// change since the last refresh already counts.
void PermissionOnboardingWindowController::showIfNeeded() {
    if (window_) {
        return;
    }
    for (PermissionCapability capability : requiredCapabilities) {
        if (permissionStatusCoordinator_->status(capability) == PermissionGrantStatus::notGranted) {
            show();
            return;
        }
    }
    log.info("permission onboarding skipped — required permissions already granted");
}

void PermissionOnboardingWindowController::present() {
    if (!window_) {
        show();
        return;
    }
    application_->activateIgnoringOtherApplications();
    window_->orderFront();
}

// Expects `window_` to be empty. Both buttons get the same close action. It is bound weakly
// because the controller owns the window, the window owns the view and the view holds the action;
// a strong binding would close that ring and keep all of them alive.
void PermissionOnboardingWindowController::show() {
    log.info("showing permission onboarding");
    const auto closeAction = weaklyBound(
        shared_from_this(), [](PermissionOnboardingWindowController& self) { self.closeWindow(); });
    auto window = std::make_shared<QtApplicationWindow>(windowList_, ApplicationWindowStyle::titled);
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowTitle(QString::fromUtf8(windowTitle));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PermissionOnboardingView(permissionStatusCoordinator_, closeAction, closeAction, window.get(),
                                         wording_, heldShortcuts_);
    layout->addWidget(view_);
    window->setFixedSize(view_->size());
    window->centerOnScreen();
    // Kept before anything below can reach back here (a revocation seen by the first poll presents
    // the window again): a second `show` would open a second window.
    window_ = window;

    // Drops a restoration left waiting by an earlier close; the close of this window decides about
    // the policy afresh.
    activationPolicyRestorationObserver_.reset();
    application_->setActivationPolicy(ActivationPolicy::regular);
    application_->activateIgnoringOtherApplications();
    window->orderFront();
    view_->setFocus();

    // The list reports other windows too, so the observer compares identifiers. It captures the
    // identifier and not the window, which it would otherwise keep alive.
    const auto identifier = window->windowIdentifier();
    windowWillCloseObserver_ = windowList_->observe(
        weaklyBound(shared_from_this(), [identifier](PermissionOnboardingWindowController& self,
                                                     const ApplicationWindowEvent& event) {
            if (event.kind == ApplicationWindowEvent::Kind::willClose &&
                event.window.identifier == identifier) {
                self.handleWindowWillClose(event.window.identifier);
            }
        }));
    // Comes last because polling starts with an immediate refresh that may run the revocation
    // handler; by now the window and its close observer are in place.
    permissionStatusCoordinator_->startPolling();
}

void PermissionOnboardingWindowController::closeWindow() {
    if (window_) {
        window_->close();
    }
}

void PermissionOnboardingWindowController::handleWindowWillClose(ApplicationWindowIdentifier closing) {
    log.info("permission onboarding closed");
    permissionStatusCoordinator_->stopPolling();
    windowWillCloseObserver_.reset();
    // The window is still inside its own close; it is destroyed once that has unwound.
    mainRunLoop_->dispatchAsync([closed = std::move(window_)] {});
    // The move above has already emptied `window_`, so a new window can be opened before the old
    // one is destroyed. The view is a child of the old window and goes with it.
    view_ = nullptr;
    // The closing window is left out of the count, as it is only about to close. If another titled
    // window is open, the policy stays regular until that one has gone too.
    if (!hasOtherVisibleStandardWindow(closing)) {
        application_->setActivationPolicy(ActivationPolicy::accessory);
    } else {
        scheduleActivationPolicyRestoration();
    }
}

bool PermissionOnboardingWindowController::hasOtherVisibleStandardWindow(
    std::optional<ApplicationWindowIdentifier> excluding) const {
    return windowList_->hasOtherOpenTitledWindow(excluding);
}

void PermissionOnboardingWindowController::scheduleActivationPolicyRestoration() {
    if (activationPolicyRestorationObserver_.isActive()) {
        return;
    }
    activationPolicyRestorationObserver_ =
        windowList_->observe(weaklyBound(shared_from_this(), [](PermissionOnboardingWindowController& self,
                                                                const ApplicationWindowEvent& event) {
            // With windows A and B left, closing A still finds B, so the observer stays; closing B
            // finds none, sets the accessory policy and ends the observer.
            if (event.kind != ApplicationWindowEvent::Kind::willClose ||
                self.hasOtherVisibleStandardWindow(event.window.identifier)) {
                return;
            }
            self.application_->setActivationPolicy(ActivationPolicy::accessory);
            self.activationPolicyRestorationObserver_.reset();
        }));
}

} // namespace wendlo
