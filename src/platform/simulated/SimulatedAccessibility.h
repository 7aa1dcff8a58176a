#pragma once

#include "platform/Accessibility.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace wendlo {

// The key of the simulated desktop's elements: the process, and the element number the desktop gave
// the window or `SimulatedAccessibility::applicationElementNumber` for the application itself.
struct SimulatedElementKey {
    ProcessIdentifier processIdentifier = 0;
    std::uint32_t elementNumber = 0;
    friend bool operator==(const SimulatedElementKey&, const SimulatedElementKey&) = default;
    auto operator<=>(const SimulatedElementKey&) const = default;
};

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
    static constexpr std::uint32_t applicationElementNumber = 0;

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
    AXUIElement createApplicationElement(ProcessIdentifier processIdentifier) const override {
        return applicationElement(processIdentifier);
    }
    std::optional<ProcessIdentifier> processNamedBy(const AXUIElement& element) const override {
        const std::optional<SimulatedElementKey> key = keyOf(element);
        return key ? std::optional<ProcessIdentifier>(key->processIdentifier) : std::nullopt;
    }

    void overrideAttribute(const AXUIElement& element, std::string_view attribute,
                           AttributeValueResult result);
    void overrideWriteResult(const AXUIElement& element, std::string_view attributeOrAction, AXError error);
    void clearOverrides();

    // The element the desktop's window has (for tests and the other simulated interfaces).
    static AXUIElement elementFor(const SimulatedWindow& window);
    static AXUIElement applicationElement(ProcessIdentifier processIdentifier);
    // The element of a window number of a process, whether the desktop has that window or not.
    static AXUIElement windowElement(ProcessIdentifier processIdentifier, std::uint32_t elementNumber);
    // Nothing for a null element or one this desktop did not make.
    static std::optional<SimulatedElementKey> keyOf(const AXUIElement& element) {
        return element.key<SimulatedElementKey>();
    }

    // Every call made, for tests and benchmarks that count platform calls.
    struct CallCounts {
        std::size_t attributeReads = 0;
        std::size_t attributeWrites = 0;
        std::size_t actions = 0;
    };
    const CallCounts& callCounts() const { return callCounts_; }
    void resetCallCounts() { callCounts_ = {}; }

private:
    using OverrideKey = std::pair<SimulatedElementKey, std::string>;

    // Common checks of every call: an element of this desktop, trust, a live process, an answering
    // application (paying the timeout). Also gives the element's key and application, null when its
    // process does not run, for the caller to use without looking them up again.
    struct Admission {
        AXError error;
        const SimulatedApplication* application;
        SimulatedElementKey key;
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
