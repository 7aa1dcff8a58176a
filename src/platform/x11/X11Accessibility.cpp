#include "platform/x11/X11Accessibility.h"

namespace wendlo {

namespace {

AttributeValueResult success(CFValue value) {
    return {AXError::success, std::move(value)};
}

} // namespace

std::optional<ProcessIdentifier> X11Accessibility::processOf(const AXUIElement& element) {
    if (const auto window = element.key<X11WindowElementKey>()) {
        return window->processIdentifier;
    }
    if (const auto application = element.key<X11ApplicationElementKey>()) {
        return application->processIdentifier;
    }
    return std::nullopt;
}

bool X11Accessibility::isProcessTrusted() const {
    return session_->hasWindowManager() && !(deniesEveryShortcut_ && deniesEveryShortcut_());
}

bool X11Accessibility::isProcessTrustedWithOptions(AccessibilityTrustPrompt prompt) {
    if (prompt == AccessibilityTrustPrompt::promptIfNotTrusted && retryShortcuts_) {
        retryShortcuts_();
    }
    return isProcessTrusted();
}

const X11Client* X11Accessibility::clientOf(const AXUIElement& element) const {
    const auto key = element.key<X11WindowElementKey>();
    const X11Client* client = key ? session_->client(key->window) : nullptr;
    return client && client->processIdentifier == key->processIdentifier ? client : nullptr;
}

AttributeValueResult X11Accessibility::copyAttributeValue(const AXUIElement& element,
                                                          std::string_view attribute) const {
    if (!element) {
        return {AXError::illegalArgument, std::nullopt};
    }
    if (const auto application = element.key<X11ApplicationElementKey>()) {
        const ProcessIdentifier process = application->processIdentifier;
        if (attribute == AccessibilityAttribute::windows) {
            CFArray windows;
            for (const X11Client* client : session_->clientsFrontToBack()) {
                if (client->processIdentifier == process) {
                    windows.push_back(CFValue::element(elementFor(*client)));
                }
            }
            return success(CFValue::array(std::move(windows)));
        }
        if (attribute == AccessibilityAttribute::focusedWindow) {
            const X11Client* active = session_->client(session_->activeWindow());
            if (!active || active->processIdentifier != process) {
                const auto main = session_->mainWindowOf(process);
                active = main ? session_->client(*main) : nullptr;
            }
            return active ? success(CFValue::element(elementFor(*active)))
                          : AttributeValueResult{AXError::noValue, std::nullopt};
        }
        return {AXError::attributeUnsupported, std::nullopt};
    }
    const X11Client* client = clientOf(element);
    if (!client) {
        return {AXError::invalidUIElement, std::nullopt};
    }
    if (attribute == AccessibilityAttribute::title) {
        return success(CFValue::string(client->title));
    }
    if (attribute == AccessibilityAttribute::position) {
        return success(CFValue::accessibilityValue(AXValue::point(client->frame.origin)));
    }
    if (attribute == AccessibilityAttribute::size) {
        return success(CFValue::accessibilityValue(AXValue::size(client->frame.size)));
    }
    if (attribute == AccessibilityAttribute::subrole) {
        return success(CFValue::string(std::string(client->classification().subrole)));
    }
    if (attribute == AccessibilityAttribute::minimized) {
        return success(CFValue::boolean(client->isMinimized()));
    }
    if (attribute == AccessibilityAttribute::main || attribute == AccessibilityAttribute::focused) {
        return success(CFValue::boolean(session_->activeWindow() == client->window));
    }
    return {AXError::attributeUnsupported, std::nullopt};
}

AXError X11Accessibility::setAttributeValue(const AXUIElement& element, std::string_view attribute,
                                            const CFValue& value) {
    if (!element) {
        return AXError::illegalArgument;
    }
    const X11Client* client = clientOf(element);
    if (!client) {
        return AXError::invalidUIElement;
    }
    const bool* flag = value.booleanValue();
    if (!flag) {
        return AXError::illegalArgument;
    }
    if (attribute == AccessibilityAttribute::minimized) {
        *flag ? session_->requestMinimize(client->window) : session_->requestActivation(client->window);
        return AXError::success;
    }
    if (attribute == AccessibilityAttribute::main) {
        if (*flag) {
            session_->requestActivation(client->window);
        }
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::performAction(const AXUIElement& element, std::string_view action) {
    if (!element) {
        return AXError::illegalArgument;
    }
    const X11Client* client = clientOf(element);
    if (!client) {
        return AXError::invalidUIElement;
    }
    if (action != AccessibilityAction::raise) {
        return AXError::actionUnsupported;
    }
    session_->requestRaise(client->window);
    return AXError::success;
}

AXError X11Accessibility::processIdentifier(const AXUIElement& element,
                                            ProcessIdentifier& processIdentifier) const {
    const std::optional<ProcessIdentifier> process = processOf(element);
    if (!process) {
        return AXError::illegalArgument;
    }
    if (!element.key<X11ApplicationElementKey>() && !clientOf(element)) {
        return AXError::invalidUIElement;
    }
    processIdentifier = *process;
    return AXError::success;
}

} // namespace wendlo
