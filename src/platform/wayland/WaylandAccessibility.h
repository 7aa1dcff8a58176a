#pragma once

#include "platform/DesktopAccessibility.h"
#include "platform/wayland/WaylandSession.h"

#include <memory>
#include <optional>

namespace wendlo {

// The keys of this adapter's elements. An application is one of the session's made-up application
// identifiers (an app id); a window is the session's window number, never reused, under the
// application it was listed for.
struct WaylandApplicationElementKey {
    ProcessIdentifier application = 0;
    friend bool operator==(const WaylandApplicationElementKey&,
                           const WaylandApplicationElementKey&) = default;
};
struct WaylandWindowElementKey {
    WindowIdentifier window = 0;
    ProcessIdentifier application = 0;
    friend bool operator==(const WaylandWindowElementKey&, const WaylandWindowElementKey&) = default;
};

// Accessibility over the session's model. Elements are made around the keys above by this adapter
// only, so a window that is gone or belongs to another application answers
// "invalid element". Reads come from the model; writes go to the compositor through the toplevel's
// handle: un-minimising and marking main activate it (restoring it first when minimised), minimising
// sets it minimised; raising does nothing of its own (a Wayland client brings a window forward only
// by activating it, which the marking as main that follows a raise does).
//
// Every toplevel is a standard window: the protocol tells no window type (dialogs have a parent, not
// read here). Trusted: the compositor offers the foreign-toplevel manager (or there is no session).
class WaylandAccessibility final : public DesktopAccessibility {
public:
    explicit WaylandAccessibility(std::shared_ptr<WaylandSession> session) : session_(std::move(session)) {}

    bool isProcessTrusted() const override { return true; }
    bool isProcessTrustedWithOptions(AccessibilityTrustPrompt) override { return true; }

    AXUIElement createApplicationElement(ProcessIdentifier application) const override {
        return applicationElement(application);
    }
    std::optional<ProcessIdentifier> processNamedBy(const AXUIElement& element) const override {
        return applicationOf(element);
    }

    // The elements this adapter hands out for a toplevel and for an application.
    static AXUIElement elementFor(const WaylandToplevel& toplevel) {
        return windowElement(toplevel.window, toplevel.application);
    }
    static AXUIElement windowElement(WindowIdentifier window, ProcessIdentifier application) {
        return AXUIElement::make(WaylandWindowElementKey{window, application});
    }
    static AXUIElement applicationElement(ProcessIdentifier application) {
        return AXUIElement::make(WaylandApplicationElementKey{application});
    }
    // The application an element of this adapter names; nothing for a null or a foreign element.
    static std::optional<ProcessIdentifier> applicationOf(const AXUIElement& element);

private:
    const WaylandToplevel* toplevelOf(const AXUIElement& element) const;

    bool isApplicationElement(const AXUIElement& element) const override {
        return element.key<WaylandApplicationElementKey>().has_value();
    }
    std::optional<WindowFacts> windowOf(const AXUIElement& element) const override;
    CFArray windowElementsOf(ProcessIdentifier application) const override;
    AXUIElement focusedWindowElementOf(ProcessIdentifier application) const override;
    DesktopWindow activeWindow() const override { return session_->activeWindow(); }
    void requestMinimize(DesktopWindow window) override { session_->requestMinimize(window); }
    void requestActivation(DesktopWindow window) override { session_->requestActivation(window); }
    // A Wayland client brings a window forward only by activating it, which marking it main does
    // right after the raise.
    void requestRaise(DesktopWindow) override {}

    std::shared_ptr<WaylandSession> session_;
};

} // namespace wendlo
