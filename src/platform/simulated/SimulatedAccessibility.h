#pragma once

#include "platform/Accessibility.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace wendlo {

// The Accessibility API over the simulated desktop. Application elements answer "AXWindows" (their
// accessible windows, front to back), "AXFocusedWindow" and "AXTitle"; window elements answer
// "AXTitle", "AXPosition", "AXSize", "AXSubrole", "AXMinimized" and "AXMain", and accept writes of
// "AXMinimized" and "AXMain" and the action "AXRaise", which change the desktop.
//
// As the real API does: without Accessibility trust every call fails with `apiDisabled`; an
// application that does not answer fails each call with `cannotComplete` after the element's
// messaging timeout, which the clock pays (the system default of 6 s when none was set); an element of
// a closed window or a quit process is `invalidUIElement`.
//
// Faults: `overrideAttribute` makes one attribute of one element answer a given error and value (a
// mistyped value, a missing one); `overrideElementProcess` makes AXUIElementGetPid fail. Overrides
// also serve elements that the desktop does not know, for tests of code that only reads attributes.
class SimulatedAccessibility final : public Accessibility {
public:
    static constexpr double systemDefaultMessagingTimeout = 6.0;

    explicit SimulatedAccessibility(std::shared_ptr<SimulatedDesktop> desktop);

    bool isProcessTrusted() const override;
    // Shows the desktop's trust prompt when asked to and not trusted.
    bool isProcessTrustedWithOptions(AccessibilityTrustPrompt prompt) override;
    AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                            std::string_view attribute) const override;
    AXError setAttributeValue(const AXUIElement& element, std::string_view attribute,
                              const CFValue& value) override;
    AXError performAction(const AXUIElement& element, std::string_view action) override;
    AXError processIdentifier(const AXUIElement& element,
                              ProcessIdentifier& processIdentifier) const override;

    void overrideAttribute(const AXUIElement& element, std::string_view attribute,
                           AttributeValueResult result);
    void overrideWriteResult(const AXUIElement& element, std::string_view attributeOrAction, AXError error);
    void clearOverrides();

    // The element the desktop's window has (for tests and the other simulated interfaces).
    AXUIElement elementFor(const SimulatedWindow& window) const;

    // Every call made, for tests and benchmarks that count platform calls.
    struct CallCounts {
        std::size_t attributeReads = 0;
        std::size_t attributeWrites = 0;
        std::size_t actions = 0;
    };
    const CallCounts& callCounts() const { return callCounts_; }
    void resetCallCounts() { callCounts_ = {}; }

private:
    using OverrideKey = std::pair<std::pair<ProcessIdentifier, std::uint64_t>, std::string>;
    static OverrideKey keyFor(const AXUIElement& element, std::string_view name);

    // Common checks of every call: trust, a live process, an answering application (paying the timeout).
    // Also gives the element's application, null when its process does not run, for the caller to use
    // without looking it up again.
    struct Admission {
        AXError error;
        const SimulatedApplication* application;
    };
    Admission admit(const AXUIElement& element) const;
    // The window a write or an action changes; null with the error to answer (a failed admission, an
    // overridden result, an element that is no accessible window).
    SimulatedWindow* windowToChange(const AXUIElement& element, std::string_view attributeOrAction,
                                    AXError& error);
    AttributeValueResult readApplicationAttribute(const SimulatedApplication& application,
                                                  std::string_view attribute) const;
    AttributeValueResult readWindowAttribute(const SimulatedWindow& window, std::string_view attribute) const;

    std::shared_ptr<SimulatedDesktop> desktop_;
    std::map<OverrideKey, AttributeValueResult, std::less<>> attributeOverrides_;
    std::map<OverrideKey, AXError, std::less<>> writeOverrides_;
    mutable CallCounts callCounts_;
};

} // namespace wendlo
