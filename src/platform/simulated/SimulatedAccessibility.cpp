/*
 * Answers Accessibility calls from the state of a shared simulated desktop. An element carries
 * only a process identifier and an element number, so the window or application behind it is
 * looked up anew on each call and may be gone by then. Reads pass `admit`, then the attribute
 * overrides, then the application or window reader. Writes and actions pass `windowToChange`,
 * which adds the write overrides and the window lookup, and then call the desktop's own methods,
 * so the desktop reports the resulting changes as it does for any other cause.
 */
#include "platform/simulated/SimulatedAccessibility.h"

namespace wendlo {

namespace {

AttributeValueResult success(CFValue value) {
    return {AXError::success, std::move(value)};
}

} // namespace

SimulatedAccessibility::SimulatedAccessibility(std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {}

bool SimulatedAccessibility::isProcessTrusted() const {
    return desktop_->isAccessibilityTrusted();
}

bool SimulatedAccessibility::isProcessTrustedWithOptions(AccessibilityTrustPrompt prompt) {
    // Trust is read once, before the prompt is shown, so the result tells the state at the time of
    // the call and not what the prompt may lead to.
    const bool trusted = desktop_->isAccessibilityTrusted();
    if (!trusted && prompt == AccessibilityTrustPrompt::promptIfNotTrusted) {
        desktop_->showPermissionPrompt(SimulatedDesktop::PermissionPrompt::accessibilityTrust);
    }
    return trusted;
}

// The element is made from the window's numbers and not its address, so it still names the same
// window after the desktop reorders or reallocates its window list.
AXUIElement SimulatedAccessibility::elementFor(const SimulatedWindow& window) {
    return windowElement(window.owningProcessIdentifier, window.elementNumber);
}

AXUIElement SimulatedAccessibility::applicationElement(ProcessIdentifier processIdentifier) {
    return AXUIElement::make(SimulatedElementKey{processIdentifier, applicationElementNumber});
}

AXUIElement SimulatedAccessibility::windowElement(ProcessIdentifier processIdentifier,
                                                  std::uint32_t elementNumber) {
    return AXUIElement::make(SimulatedElementKey{processIdentifier, elementNumber});
}

// The order of the checks decides which error wins: a foreign element first, then missing trust,
// then an application that does not answer. A process that does not run is still admitted, with a
// null application, so that `copyAttributeValue` can serve an override for it; callers must test
// the pointer before using it.
SimulatedAccessibility::Admission SimulatedAccessibility::admit(const AXUIElement& element) const {
    const std::optional<SimulatedElementKey> key = keyOf(element);
    if (!key) {
        return {AXError::illegalArgument, nullptr, {}};
    }
    // Trust comes before the application lookup, so an untrusted call fails at once and costs no
    // simulated time.
    if (!desktop_->isAccessibilityTrusted()) {
        return {AXError::apiDisabled, nullptr, *key};
    }
    const SimulatedApplication* application = desktop_->application(key->processIdentifier);
    if (application && !application->respondsToAccessibility) {
        // A messaging timeout of 0 or less counts as not set. An element with 1.5 moves the clock
        // by 1.5 seconds, one with 0 by the default 6.
        const double timeout =
            element.messagingTimeout() > 0 ? element.messagingTimeout() : systemDefaultMessagingTimeout;
        desktop_->runLoop().advanceClockWithoutRunning(timeout);
        return {AXError::cannotComplete, application, *key};
    }
    return {AXError::success, application, *key};
}

AttributeValueResult SimulatedAccessibility::copyAttributeValue(const AXUIElement& element,
                                                                std::string_view attribute) const {
    // Counted before admission, so calls that fail are counted too.
    ++callCounts_.attributeReads;
    const Admission admission = admit(element);
    if (admission.error != AXError::success) {
        return {admission.error, std::nullopt};
    }
    // Overrides are consulted after admission, so missing trust and an unanswering application
    // still win over them, but before the application is tested, so they work for processes the
    // desktop does not know. The check for an empty map spares the usual read from building a
    // string key.
    if (!attributeOverrides_.empty()) {
        if (auto overridden = attributeOverrides_.find(OverrideKey{admission.key, attribute});
            overridden != attributeOverrides_.end()) {
            return overridden->second;
        }
    }
    if (!admission.application) {
        return {AXError::invalidUIElement, std::nullopt};
    }
    if (admission.key.elementNumber == applicationElementNumber) {
        return readApplicationAttribute(*admission.application, attribute);
    }
    const SimulatedWindow* window =
        desktop_->windowWithElement(admission.key.processIdentifier, admission.key.elementNumber);
    // An element outlives its window, so a closed window ends up here, as does one that exists on
    // the desktop but is hidden from Accessibility.
    if (!window || !window->isAccessible) {
        return {AXError::invalidUIElement, std::nullopt};
    }
    return readWindowAttribute(*window, attribute);
}

AttributeValueResult SimulatedAccessibility::readApplicationAttribute(const SimulatedApplication& application,
                                                                      std::string_view attribute) const {
    if (attribute == AccessibilityAttribute::windows) {
        // This refusal is immediate: unlike the failure in `admit`, it does not move the clock.
        if (!application.exposesWindowsToAccessibility) {
            return {AXError::cannotComplete, std::nullopt};
        }
        CFArray windows;
        // `windowsOf` also restarts the desktop's window cursor, which speeds up reading the
        // listed windows one after another. Windows that are not accessible are left out below, so
        // the reserved size is only an upper bound.
        const auto listed = desktop_->windowsOf(application.processIdentifier);
        windows.reserve(listed.size());
        for (const SimulatedWindow* window : listed) {
            if (window->isAccessible) {
                windows.push_back(CFValue::element(elementFor(*window)));
            }
        }
        return success(CFValue::array(std::move(windows)));
    }
    if (attribute == AccessibilityAttribute::focusedWindow) {
        // This is the focused window within the application, whether or not the application is
        // frontmost. The identifier comes straight from the desktop's window list, so looking it
        // up again finds a window.
        const auto focused = desktop_->focusedWindowOf(application.processIdentifier);
        if (!focused) {
            return {AXError::noValue, std::nullopt};
        }
        return success(CFValue::element(elementFor(*desktop_->window(*focused))));
    }
    if (attribute == AccessibilityAttribute::title) {
        // An application without a name answers an empty string with success, not `noValue`.
        return success(CFValue::string(application.localizedName.value_or("")));
    }
    return {AXError::attributeUnsupported, std::nullopt};
}

AttributeValueResult SimulatedAccessibility::readWindowAttribute(const SimulatedWindow& window,
                                                                 std::string_view attribute) const {
    if (attribute == AccessibilityAttribute::title) {
        return success(CFValue::string(window.titleForAccessibility()));
    }
    if (attribute == AccessibilityAttribute::position) {
        return success(CFValue::accessibilityValue(AXValue::point(window.frameForAccessibility().origin)));
    }
    if (attribute == AccessibilityAttribute::size) {
        return success(CFValue::accessibilityValue(AXValue::size(window.frameForAccessibility().size)));
    }
    if (attribute == AccessibilityAttribute::subrole) {
        return success(CFValue::string(window.subrole));
    }
    if (attribute == AccessibilityAttribute::minimized) {
        return success(CFValue::boolean(window.isMinimized));
    }
    if (attribute == AccessibilityAttribute::main) {
        // The right side is compared with an optional: when the process has no window that can
        // take focus, the optional is empty and the answer is false.
        return success(CFValue::boolean(desktop_->focusedWindowOf(window.owningProcessIdentifier) ==
                                        window.windowIdentifier));
    }
    return {AXError::attributeUnsupported, std::nullopt};
}

// A null result means the caller must return `error` as it stands, even when it is `success`. The
// application pointer is not tested here, because the window lookup alone decides whether there is
// something to change.
SimulatedWindow* SimulatedAccessibility::windowToChange(const AXUIElement& element,
                                                        std::string_view attributeOrAction, AXError& error) {
    const Admission admission = admit(element);
    error = admission.error;
    if (error != AXError::success) {
        return nullptr;
    }
    // An override answers before the window is looked up and leaves the desktop untouched.
    // Overriding with `success` therefore makes a write that claims to have worked but changes
    // nothing.
    if (auto overridden = writeOverrides_.find(OverrideKey{admission.key, attributeOrAction});
        overridden != writeOverrides_.end()) {
        error = overridden->second;
        return nullptr;
    }
    SimulatedWindow* window =
        desktop_->windowWithElement(admission.key.processIdentifier, admission.key.elementNumber);
    if (!window || !window->isAccessible) {
        error = AXError::invalidUIElement;
        return nullptr;
    }
    return window;
}

AXError SimulatedAccessibility::setAttributeValue(const AXUIElement& element, std::string_view attribute,
                                                  const CFValue& value) {
    ++callCounts_.attributeWrites;
    AXError error = AXError::success;
    SimulatedWindow* window = windowToChange(element, attribute, error);
    if (!window) {
        return error;
    }
    const bool* flag = value.booleanValue();
    // The desktop returns early when the window is already in the requested state, so a repeated
    // write succeeds without reporting a change.
    if (attribute == AccessibilityAttribute::minimized && flag) {
        const WindowIdentifier windowIdentifier = window->windowIdentifier;
        *flag ? desktop_->minimizeWindow(windowIdentifier) : desktop_->deminimizeWindow(windowIdentifier);
        return AXError::success;
    }
    if (attribute == AccessibilityAttribute::main && flag) {
        // Writing true raises the window without activating its application. Writing false is
        // accepted and does nothing.
        if (*flag) {
            desktop_->raiseWindow(window->windowIdentifier);
        }
        return AXError::success;
    }
    // `flag` is null when the value holds no boolean, and then the value is blamed whatever the
    // attribute; a boolean for some other attribute blames the attribute.
    return flag ? AXError::attributeUnsupported : AXError::illegalArgument;
}

AXError SimulatedAccessibility::performAction(const AXUIElement& element, std::string_view action) {
    ++callCounts_.actions;
    AXError error = AXError::success;
    SimulatedWindow* window = windowToChange(element, action, error);
    if (!window) {
        return error;
    }
    if (action == AccessibilityAction::raise) {
        desktop_->raiseWindow(window->windowIdentifier);
        return AXError::success;
    }
    // Reached only for an existing accessible window; on a closed one the same unknown action
    // gives `invalidUIElement`.
    return AXError::actionUnsupported;
}

// Needs neither trust nor a running process, since the answer is in the element itself. The output
// argument is written only on success.
AXError SimulatedAccessibility::processIdentifier(const AXUIElement& element,
                                                  ProcessIdentifier& processIdentifier) const {
    const std::optional<SimulatedElementKey> key = keyOf(element);
    if (!key) {
        return AXError::illegalArgument;
    }
    const SimulatedApplication* application = desktop_->application(key->processIdentifier);
    if (application && !application->elementsReportTheirProcess) {
        return AXError::cannotComplete;
    }
    processIdentifier = key->processIdentifier;
    return AXError::success;
}

void SimulatedAccessibility::overrideAttribute(const AXUIElement& element, std::string_view attribute,
                                               AttributeValueResult result) {
    attributeOverrides_[OverrideKey{keyOf(element).value_or(SimulatedElementKey{}), attribute}] =
        std::move(result);
}

void SimulatedAccessibility::overrideWriteResult(const AXUIElement& element,
                                                 std::string_view attributeOrAction, AXError error) {
    // Attributes and actions share this map, keyed by name, and a later override for the same
    // element and name replaces the earlier one.
    writeOverrides_[OverrideKey{keyOf(element).value_or(SimulatedElementKey{}), attributeOrAction}] = error;
}

// Call counts are kept; `resetCallCounts` clears those.
void SimulatedAccessibility::clearOverrides() {
    attributeOverrides_.clear();
    writeOverrides_.clear();
}

} // namespace wendlo
