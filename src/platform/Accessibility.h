#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/CoreFoundationValue.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace wendlo {

// Result codes of the Accessibility API, with the platform's numeric values.
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
    notEnoughPrecision = -25214,
};

constexpr std::int32_t numericValue(AXError error) {
    return static_cast<std::int32_t>(error);
}

// What AXUIElementCopyAttributeValue hands back: an error code and, on success, usually a value.
struct AttributeValueResult {
    AXError error = AXError::noValue;
    std::optional<CFValue> value;
};

// Attribute names the program reads and writes.
namespace AccessibilityAttribute {
inline constexpr std::string_view windows = "AXWindows";
inline constexpr std::string_view title = "AXTitle";
inline constexpr std::string_view position = "AXPosition";
inline constexpr std::string_view size = "AXSize";
inline constexpr std::string_view subrole = "AXSubrole";
inline constexpr std::string_view minimized = "AXMinimized";
inline constexpr std::string_view main = "AXMain";
inline constexpr std::string_view focused = "AXFocused";
inline constexpr std::string_view focusedWindow = "AXFocusedWindow";
} // namespace AccessibilityAttribute

namespace AccessibilityAction {
inline constexpr std::string_view raise = "AXRaise";
} // namespace AccessibilityAction

// The kAXTrustedCheckOptionPrompt option of a trust check.
enum class AccessibilityTrustPrompt { withoutPrompt, promptIfNotTrusted };

// The Accessibility API (ApplicationServices) as far as the program uses it. Every call may cost up to
// the element's messaging timeout when its application does not answer.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // AXIsProcessTrusted: whether this process holds the Accessibility permission.
    virtual bool isProcessTrusted() const = 0;
    // AXIsProcessTrustedWithOptions with kAXTrustedCheckOptionPrompt set to `prompt`: the same answer,
    // and when asked to prompt and not yet trusted the system asks the user to grant the permission.
    // A platform without such a prompt answers as `isProcessTrusted`.
    virtual bool isProcessTrustedWithOptions(AccessibilityTrustPrompt prompt) {
        static_cast<void>(prompt);
        return isProcessTrusted();
    }

    // AXUIElementCopyAttributeValue.
    virtual AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                                    std::string_view attribute) const = 0;
    // AXUIElementSetAttributeValue.
    virtual AXError setAttributeValue(const AXUIElement& element, std::string_view attribute,
                                      const CFValue& value) = 0;
    // AXUIElementPerformAction.
    virtual AXError performAction(const AXUIElement& element, std::string_view action) = 0;
    // AXUIElementGetPid: the process owning the element.
    virtual AXError processIdentifier(const AXUIElement& element,
                                      ProcessIdentifier& processIdentifier) const = 0;
    // AXUIElementCreateApplication: the element of the application that is the process. Elements are
    // the implementation's own, so this is the one way to get one without an attribute read.
    virtual AXUIElement createApplicationElement(ProcessIdentifier processIdentifier) const = 0;
    // The process an element of this implementation was made for, read from the element alone, so
    // also once the process is gone; nothing for a null or a foreign element.
    virtual std::optional<ProcessIdentifier> processNamedBy(const AXUIElement& element) const = 0;
};

// AXUIElementCreateApplication, with the messaging timeout every element gets before it is used.
inline AXUIElement makeApplicationElement(const Accessibility& accessibility,
                                          ProcessIdentifier processIdentifier, double messagingTimeout) {
    AXUIElement element = accessibility.createApplicationElement(processIdentifier);
    element.setMessagingTimeout(messagingTimeout);
    return element;
}

// The messaging timeout the program sets on every element it creates or receives.
inline constexpr double accessibilityMessagingTimeout = 0.25;

} // namespace wendlo
