/*
 * Works in two steps, each of which can end in nothing: the workspace names the frontmost
 * application, and that application is then asked over Accessibility for its focused window.
 */
#include "windows/FocusedWindowElement.h"

namespace wendlo {

std::optional<FocusedWindow> focusedWindowElement(const Accessibility& accessibility,
                                                  const Workspace& workspace) {
    const std::optional<RunningApplication> frontmost = workspace.frontmostApplication();
    if (!frontmost) {
        return std::nullopt;
    }
    const AttributeValueResult focused =
        accessibility.copyAttributeValue(accessibility.createApplicationElement(frontmost->processIdentifier),
                                         AccessibilityAttribute::focusedWindow);
    const AXUIElement* element =
        focused.error == AXError::success && focused.value ? focused.value->elementValue() : nullptr;
    // A failed read, a missing value, a value without an element and an empty element all count as
    // no focused window.
    if (!element || !*element) {
        return std::nullopt;
    }
    return FocusedWindow{AccessibilityWindowElement(*element), frontmost->processIdentifier};
}

} // namespace wendlo
