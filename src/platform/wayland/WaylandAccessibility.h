#pragma once

#include "platform/Accessibility.h"
#include "platform/wayland/WaylandSession.h"

#include <memory>

namespace wendlo {

// Accessibility over the session's model. An application element is one of the session's
// applications (an app id); a window element is (application, the session's window number), made and
// compared by this adapter only, so a window that is gone or belongs to another application answers
// "invalid element". Reads come from the model; writes go to the compositor through the toplevel's
// handle: un-minimising and marking main activate it (restoring it first when minimised), minimising
// sets it minimised; raising does nothing of its own (a Wayland client brings a window forward only
// by activating it, which the marking as main that follows a raise does).
//
// Every toplevel is a standard window: the protocol tells no window type (dialogs have a parent, not
// read here). Trusted: the compositor offers the foreign-toplevel manager (or there is no session).
class WaylandAccessibility final : public Accessibility {
public:
    explicit WaylandAccessibility(std::shared_ptr<WaylandSession> session) : session_(std::move(session)) {}

    bool isProcessTrusted() const override { return true; }
    bool isProcessTrustedWithOptions(AccessibilityTrustPrompt) override { return true; }
    AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                            std::string_view attribute) const override;
    AXError setAttributeValue(const AXUIElement& element, std::string_view attribute,
                              const CFValue& value) override;
    AXError performAction(const AXUIElement& element, std::string_view action) override;
    AXError processIdentifier(const AXUIElement& element,
                              ProcessIdentifier& processIdentifier) const override;

    // The element this adapter hands out for a toplevel.
    static AXUIElement elementFor(const WaylandToplevel& toplevel);

private:
    const WaylandToplevel* toplevelOf(const AXUIElement& element) const;

    std::shared_ptr<WaylandSession> session_;
};

} // namespace wendlo
