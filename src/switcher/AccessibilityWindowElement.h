#pragma once

#include "platform/Accessibility.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace wendlo {

// The Accessibility element of one window. Copies share the retained element reference (and its
// messaging timeout), so the wrapper behaves as a reference to the element. Equal (and hashed alike) exactly
// when the underlying elements are CFEqual, so wrappers made at different times around the same window
// element find each other's entries in a map.
class AccessibilityWindowElement {
public:
    explicit AccessibilityWindowElement(AXUIElement underlyingElement)
        : underlyingElement_(std::move(underlyingElement)) {}

    const AXUIElement& underlyingElement() const { return underlyingElement_; }

    // The window's frame from "AXPosition" and "AXSize"; nothing when either cannot be read or is not
    // an Accessibility value holding a point and a size respectively.
    std::optional<Rect> currentFrame(const Accessibility& accessibility) const;

    friend bool operator==(const AccessibilityWindowElement& left, const AccessibilityWindowElement& right) {
        return left.underlyingElement_ == right.underlyingElement_;
    }
    std::size_t hash() const { return underlyingElement_.hash(); }

private:
    AXUIElement underlyingElement_;
};

} // namespace wendlo

// Cheap and never failing, so hash tables keep no copy of it beside each element.
template <>
struct std::hash<wendlo::AccessibilityWindowElement> {
    std::size_t operator()(const wendlo::AccessibilityWindowElement& element) const noexcept {
        return element.hash();
    }
};
