/*
 * Carries out a switch as a run of separate requests to the window's element and its process, with
 * one value carried forward: the private focus result, which decides at the end whether
 * activateApplication is needed.
 */
#include "windows/AccessibilityWindowActivationService.h"

namespace wendlo {

AccessibilityWindowActivationService::AccessibilityWindowActivationService(
    std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
    std::shared_ptr<PrivateWindowFocusService> privateWindowFocusService,
    std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace)
    : recencyOrdering_(std::move(recencyOrdering)),
      privateWindowFocusService_(std::move(privateWindowFocusService)),
      accessibility_(std::move(accessibility)), workspace_(std::move(workspace)) {}

void AccessibilityWindowActivationService::activateWindow(const SwitchableWindow& window) {
    const AXUIElement& element = window.accessibilityElement.underlyingElement();
    const std::string& name = window.owningApplicationName;
    // The flag is the one stored in the window when it was listed; the short circuit means no
    // attribute is written for a window not marked minimised.
    if (window.isMinimized &&
        accessibility_->setAttributeValue(element, AccessibilityAttribute::minimized,
                                          CFValue::boolean(false)) != AXError::success) {
        log_.error("Failed to unminimize window of %{public}s", name);
    }
    // Kept until after the raise and main requests, so the public activation, when needed, comes
    // last.
    const bool focusedPrivately =
        privateWindowFocusService_->focusWindow(window.windowIdentifier, window.owningProcessIdentifier);
    if (accessibility_->performAction(element, AccessibilityAction::raise) != AXError::success) {
        log_.error("Failed to raise window of %{public}s", name);
    }
    if (accessibility_->setAttributeValue(element, AccessibilityAttribute::main, CFValue::boolean(true)) !=
        AXError::success) {
        log_.error("Failed to mark window main for %{public}s", name);
    }
    if (!focusedPrivately) {
        activateApplication(window);
    }
    // Reached on every path, so the recency order follows what was asked for, not what succeeded.
    recencyOrdering_->recordImmediateFocus(window);
}

void AccessibilityWindowActivationService::activateApplication(const SwitchableWindow& window) {
    // Looked up first so the log tells a process that is gone from one whose activation was
    // refused.
    if (!workspace_->runningApplication(window.owningProcessIdentifier)) {
        log_.error("No running application found for %{public}s", window.owningApplicationName);
        return;
    }
    constexpr std::uint32_t noOptions = 0;
    if (!workspace_->activateApplication(window.owningProcessIdentifier, noOptions)) {
        log_.error("Failed to activate application %{public}s", window.owningApplicationName);
    }
}

} // namespace wendlo
