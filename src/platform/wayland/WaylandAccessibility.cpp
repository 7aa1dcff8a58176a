#include "platform/wayland/WaylandAccessibility.h"

namespace wendlo {

namespace {

AttributeValueResult success(CFValue value) {
    return {AXError::success, std::move(value)};
}

constexpr std::string_view standardWindowSubrole = "AXStandardWindow";

} // namespace

std::optional<ProcessIdentifier> WaylandAccessibility::applicationOf(const AXUIElement& element) {
    if (const auto window = element.key<WaylandWindowElementKey>()) {
        return window->application;
    }
    if (const auto application = element.key<WaylandApplicationElementKey>()) {
        return application->application;
    }
    return std::nullopt;
}

const WaylandToplevel* WaylandAccessibility::toplevelOf(const AXUIElement& element) const {
    const auto key = element.key<WaylandWindowElementKey>();
    if (!key) {
        return nullptr;
    }
    const WaylandToplevel* toplevel = session_->toplevel(key->window);
    return toplevel && toplevel->application == key->application ? toplevel : nullptr;
}

AttributeValueResult WaylandAccessibility::copyAttributeValue(const AXUIElement& element,
                                                              std::string_view attribute) const {
    if (!element) {
        return {AXError::illegalArgument, std::nullopt};
    }
    if (const auto key = element.key<WaylandApplicationElementKey>()) {
        const ProcessIdentifier application = key->application;
        if (attribute == AccessibilityAttribute::windows) {
            CFArray windows;
            for (const WaylandToplevel* toplevel : session_->toplevelsByRecency()) {
                if (toplevel->application == application) {
                    windows.push_back(CFValue::element(elementFor(*toplevel)));
                }
            }
            return success(CFValue::array(std::move(windows)));
        }
        if (attribute == AccessibilityAttribute::focusedWindow) {
            const WaylandToplevel* focused = session_->toplevel(session_->activeWindow());
            if (!focused || focused->application != application) {
                const auto main = session_->mainWindowOf(application);
                focused = main ? session_->toplevel(*main) : nullptr;
            }
            return focused ? success(CFValue::element(elementFor(*focused)))
                           : AttributeValueResult{AXError::noValue, std::nullopt};
        }
        return {AXError::attributeUnsupported, std::nullopt};
    }
    const WaylandToplevel* toplevel = toplevelOf(element);
    if (!toplevel) {
        return {AXError::invalidUIElement, std::nullopt};
    }
    if (attribute == AccessibilityAttribute::title) {
        return success(CFValue::string(toplevel->title));
    }
    if (attribute == AccessibilityAttribute::position) {
        return success(CFValue::accessibilityValue(AXValue::point(session_->frameOf(*toplevel).origin)));
    }
    if (attribute == AccessibilityAttribute::size) {
        return success(CFValue::accessibilityValue(AXValue::size(session_->frameOf(*toplevel).size)));
    }
    if (attribute == AccessibilityAttribute::subrole) {
        return success(CFValue::string(std::string(standardWindowSubrole)));
    }
    if (attribute == AccessibilityAttribute::minimized) {
        return success(CFValue::boolean(toplevel->minimized));
    }
    if (attribute == AccessibilityAttribute::main || attribute == AccessibilityAttribute::focused) {
        return success(CFValue::boolean(session_->activeWindow() == toplevel->window));
    }
    return {AXError::attributeUnsupported, std::nullopt};
}

AXError WaylandAccessibility::setAttributeValue(const AXUIElement& element, std::string_view attribute,
                                                const CFValue& value) {
    if (!element) {
        return AXError::illegalArgument;
    }
    const WaylandToplevel* toplevel = toplevelOf(element);
    if (!toplevel) {
        return AXError::invalidUIElement;
    }
    const bool* flag = value.booleanValue();
    if (!flag) {
        return AXError::illegalArgument;
    }
    if (attribute == AccessibilityAttribute::minimized) {
        *flag ? session_->requestMinimize(toplevel->window) : session_->requestActivation(toplevel->window);
        return AXError::success;
    }
    if (attribute == AccessibilityAttribute::main) {
        if (*flag) {
            session_->requestActivation(toplevel->window);
        }
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError WaylandAccessibility::performAction(const AXUIElement& element, std::string_view action) {
    if (!element) {
        return AXError::illegalArgument;
    }
    const WaylandToplevel* toplevel = toplevelOf(element);
    if (!toplevel) {
        return AXError::invalidUIElement;
    }
    if (action != AccessibilityAction::raise) {
        return AXError::actionUnsupported;
    }
    // A Wayland client brings a window forward only by activating it, which marking it main does
    // right after the raise.
    return AXError::success;
}

AXError WaylandAccessibility::processIdentifier(const AXUIElement& element,
                                                ProcessIdentifier& processIdentifier) const {
    const std::optional<ProcessIdentifier> application = applicationOf(element);
    if (!application) {
        return AXError::illegalArgument;
    }
    if (!element.key<WaylandApplicationElementKey>() && !toplevelOf(element)) {
        return AXError::invalidUIElement;
    }
    processIdentifier = *application;
    return AXError::success;
}

} // namespace wendlo
