/*
 * Reads a window's position and size through the Accessibility interface and joins them into one
 * frame, or gives nothing if either part is missing.
 */
#include "switcher/AccessibilityWindowElement.h"

namespace wendlo {

namespace {

std::optional<AXValue> readAccessibilityValue(const Accessibility& accessibility, const AXUIElement& element,
                                              std::string_view attribute, bool& readFailed) {
    // `readFailed` marks only a failed or empty read; a value of another kind gives nothing
    // without setting it.
    const AttributeValueResult result = accessibility.copyAttributeValue(element, attribute);
    if (result.error != AXError::success || !result.value) {
        readFailed = true;
        return std::nullopt;
    }
    const AXValue* value = result.value->accessibilityValueValue();
    return value ? std::optional<AXValue>(*value) : std::nullopt;
}

} // namespace

std::optional<Rect> AccessibilityWindowElement::currentFrame(const Accessibility& accessibility) const {
    bool readFailed = false;
    const auto position = readAccessibilityValue(accessibility, underlyingElement_,
                                                 AccessibilityAttribute::position, readFailed);
    // A failed position read already settles the answer, so the second request to the application
    // is spared.
    if (readFailed) {
        return std::nullopt;
    }
    const auto size =
        readAccessibilityValue(accessibility, underlyingElement_, AccessibilityAttribute::size, readFailed);
    if (readFailed || !position || !size) {
        return std::nullopt;
    }
    Rect frame;
    // `getValue` checks the kind as well, so a size stored under the position attribute is
    // refused.
    if (!position->getValue(AXValueType::cgPoint, frame.origin) ||
        !size->getValue(AXValueType::cgSize, frame.size)) {
        return std::nullopt;
    }
    return frame;
}

} // namespace wendlo
