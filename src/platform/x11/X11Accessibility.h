#pragma once

#include "platform/DesktopAccessibility.h"
#include "platform/x11/X11Session.h"

#include <functional>
#include <memory>
#include <optional>

namespace wendlo {

// The keys of this adapter's elements. An application is its process; a window is its client window
// id under the process it was listed for, so a window id that another process took over later is
// another element.
struct X11ApplicationElementKey {
    ProcessIdentifier processIdentifier = 0;
    friend bool operator==(const X11ApplicationElementKey&, const X11ApplicationElementKey&) = default;
};
struct X11WindowElementKey {
    xcb_window_t window = XCB_NONE;
    ProcessIdentifier processIdentifier = 0;
    friend bool operator==(const X11WindowElementKey&, const X11WindowElementKey&) = default;
};

// Accessibility over the session's model. Elements are made around the keys above by this adapter
// only, so a window that is gone or belongs to another process answers "invalid element". Reads come from the
// model; writes go to the window manager as pager requests: un-minimising and marking main ask for
// _NET_ACTIVE_WINDOW, minimising sends WM_CHANGE_STATE Iconic, raising sends _NET_RESTACK_WINDOW.
//
// Subroles and being minimised are the window's classification (X11WindowClassification.h).
// Trusted: connected to an EWMH window manager, and the shortcuts the program intercepts are not all
// held by another client (asked through `deniesEveryShortcut`, when given): with every grab denied no
// gesture can reach the program, however the window manager is. Asking with the prompt takes the
// shortcuts again (`retryShortcuts`, when given) before answering: a person who freed them in the
// window manager asks that way.
class X11Accessibility final : public DesktopAccessibility {
public:
    explicit X11Accessibility(std::shared_ptr<X11Session> session,
                              std::function<bool()> deniesEveryShortcut = {},
                              std::function<void()> retryShortcuts = {})
        : session_(std::move(session)), deniesEveryShortcut_(std::move(deniesEveryShortcut)),
          retryShortcuts_(std::move(retryShortcuts)) {}

    bool isProcessTrusted() const override;
    bool isProcessTrustedWithOptions(AccessibilityTrustPrompt prompt) override;
    AXUIElement createApplicationElement(ProcessIdentifier processIdentifier) const override {
        return applicationElement(processIdentifier);
    }
    std::optional<ProcessIdentifier> processNamedBy(const AXUIElement& element) const override {
        return processOf(element);
    }

    // The elements this adapter hands out for a client and for a process.
    static AXUIElement elementFor(const X11Client& client) {
        return windowElement(client.window, client.processIdentifier);
    }
    static AXUIElement windowElement(xcb_window_t window, ProcessIdentifier processIdentifier) {
        return AXUIElement::make(X11WindowElementKey{window, processIdentifier});
    }
    static AXUIElement applicationElement(ProcessIdentifier processIdentifier) {
        return AXUIElement::make(X11ApplicationElementKey{processIdentifier});
    }
    // The process an element of this adapter names; nothing for a null or a foreign element.
    static std::optional<ProcessIdentifier> processOf(const AXUIElement& element);

private:
    const X11Client* clientOf(const AXUIElement& element) const;

    bool isApplicationElement(const AXUIElement& element) const override {
        return element.key<X11ApplicationElementKey>().has_value();
    }
    std::optional<WindowFacts> windowOf(const AXUIElement& element) const override;
    CFArray windowElementsOf(ProcessIdentifier process) const override;
    AXUIElement focusedWindowElementOf(ProcessIdentifier process) const override;
    DesktopWindow activeWindow() const override { return session_->activeWindow(); }
    void requestMinimize(DesktopWindow window) override { session_->requestMinimize(window); }
    void requestActivation(DesktopWindow window) override { session_->requestActivation(window); }
    void requestRaise(DesktopWindow window) override { session_->requestRaise(window); }

    std::shared_ptr<X11Session> session_;
    std::function<bool()> deniesEveryShortcut_;
    std::function<void()> retryShortcuts_;
};

} // namespace wendlo
