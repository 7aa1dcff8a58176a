/*
 * Extracts the point, size or rectangle that an AXValue keeps in one shared Rect payload, and
 * frees the allocation behind an AXUIElement once its count reaches zero.
 */
#include "platform/AccessibilityElement.h"

namespace wendlo {

bool AXValue::getValue(AXValueType requested, Point& out) const {
    // Both checks matter: `requested` must also fit this overload's output type. On false, `out`
    // keeps its old value.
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

void AXUIElement::destroy(Reference* reference) noexcept {
    delete reference;
}

} // namespace wendlo
