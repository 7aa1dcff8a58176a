#include "platform/DesktopAccessibility.h"

#include <string>

namespace wendlo {

namespace {

AttributeValueResult success(CFValue value) {
    return {AXError::success, std::move(value)};
}

} // namespace

AttributeValueResult DesktopAccessibility::copyAttributeValue(const AXUIElement& element,
                                                              std::string_view attribute) const {
    if (!element) {
        return {AXError::illegalArgument, std::nullopt};
    }
    if (const std::optional<ProcessIdentifier> application =
            isApplicationElement(element) ? processNamedBy(element) : std::nullopt) {
        if (attribute == AccessibilityAttribute::windows) {
            return success(CFValue::array(windowElementsOf(*application)));
        }
        if (attribute == AccessibilityAttribute::focusedWindow) {
            AXUIElement focused = focusedWindowElementOf(*application);
            return focused ? success(CFValue::element(std::move(focused)))
                           : AttributeValueResult{AXError::noValue, std::nullopt};
        }
        return {AXError::attributeUnsupported, std::nullopt};
    }
    const std::optional<WindowFacts> window = windowOf(element);
    if (!window) {
        return {AXError::invalidUIElement, std::nullopt};
    }
    if (attribute == AccessibilityAttribute::title) {
        return success(CFValue::string(std::string(window->title)));
    }
    if (attribute == AccessibilityAttribute::position) {
        return success(CFValue::accessibilityValue(AXValue::point(window->frame.origin)));
    }
    if (attribute == AccessibilityAttribute::size) {
        return success(CFValue::accessibilityValue(AXValue::size(window->frame.size)));
    }
    if (attribute == AccessibilityAttribute::subrole) {
        return success(CFValue::string(std::string(window->subrole)));
    }
    if (attribute == AccessibilityAttribute::minimized) {
        return success(CFValue::boolean(window->minimized));
    }
    if (attribute == AccessibilityAttribute::main || attribute == AccessibilityAttribute::focused) {
        return success(CFValue::boolean(activeWindow() == window->window));
    }
    return {AXError::attributeUnsupported, std::nullopt};
}

AXError DesktopAccessibility::setAttributeValue(const AXUIElement& element, std::string_view attribute,
                                                const CFValue& value) {
    if (!element) {
        return AXError::illegalArgument;
    }
    const std::optional<WindowFacts> window = windowOf(element);
    if (!window) {
        return AXError::invalidUIElement;
    }
    const bool* flag = value.booleanValue();
    if (!flag) {
        return AXError::illegalArgument;
    }
    if (attribute == AccessibilityAttribute::minimized) {
        *flag ? requestMinimize(window->window) : requestActivation(window->window);
        return AXError::success;
    }
    if (attribute == AccessibilityAttribute::main) {
        if (*flag) {
            requestActivation(window->window);
        }
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError DesktopAccessibility::performAction(const AXUIElement& element, std::string_view action) {
    if (!element) {
        return AXError::illegalArgument;
    }
    const std::optional<WindowFacts> window = windowOf(element);
    if (!window) {
        return AXError::invalidUIElement;
    }
    if (action != AccessibilityAction::raise) {
        return AXError::actionUnsupported;
    }
    requestRaise(window->window);
    return AXError::success;
}

AXError DesktopAccessibility::processIdentifier(const AXUIElement& element,
                                                ProcessIdentifier& processIdentifier) const {
    const std::optional<ProcessIdentifier> application = processNamedBy(element);
    if (!application) {
        return AXError::illegalArgument;
    }
    if (!isApplicationElement(element) && !windowOf(element)) {
        return AXError::invalidUIElement;
    }
    processIdentifier = *application;
    return AXError::success;
}

} // namespace wendlo
