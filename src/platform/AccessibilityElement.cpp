/*
 * Creates and hashes element references, and extracts typed contents from Accessibility values.
 */
#include "platform/AccessibilityElement.h"

#include <functional>

namespace wendlo {

AXUIElement AXUIElement::make(ProcessIdentifier processIdentifier, std::uint64_t elementNumber) {
    AXUIElement element;
    // The count starts at 1 for the reference returned here, as the plain pointer assignment
    // retains nothing.
    element.reference_ = new Reference{processIdentifier, 1, elementNumber, 0};
    return element;
}

std::size_t AXUIElement::hash() const {
    const auto process = static_cast<std::uint64_t>(static_cast<std::uint32_t>(processIdentifier()));
    // Process 1 with element 5 gives 2^40 + 5 before hashing. Process bits above the low 24 are
    // shifted out, which can only cause collisions, since equality compares both numbers.
    return std::hash<std::uint64_t>{}((process << 40) ^ elementNumber());
}

bool AXValue::getValue(AXValueType requested, Point& out) const {
    // On a mismatch `out` keeps its old contents.
    if (requested != AXValueType::cgPoint || type_ != AXValueType::cgPoint) {
        return false;
    }
    out = payload_.origin;
    return true;
}

bool AXValue::getValue(AXValueType requested, Size& out) const {
    if (requested != AXValueType::cgSize || type_ != AXValueType::cgSize) {
        return false;
    }
    out = payload_.size;
    return true;
}

bool AXValue::getValue(AXValueType requested, Rect& out) const {
    if (requested != AXValueType::cgRect || type_ != AXValueType::cgRect) {
        return false;
    }
    out = payload_;
    return true;
}

} // namespace wendlo
