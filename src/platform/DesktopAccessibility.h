#pragma once

#include "platform/Accessibility.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace wendlo {

// Accessibility over a real desktop's own model of its windows (X11, Wayland): the attributes,
// writes and actions the engine uses, read and done the same way on each, with the desktop's model
// behind the functions below. An application element answers "AXWindows" (its windows in the
// model's order) and "AXFocusedWindow" (the active window when it is the application's, else its
// main window); a window element answers its title, position, size, subrole, minimised state and
// whether it is main (or focused), that is active. Writing "AXMinimized" minimises the window or
// asks for its activation (which restores it); writing "AXMain" true asks for its activation; "AXRaise"
// raises it. A null element is an illegal argument; a window that is gone, or an element of another
// adapter, an invalid element (its process an illegal argument).
class DesktopAccessibility : public Accessibility {
public:
    AttributeValueResult copyAttributeValue(const AXUIElement& element,
                                            std::string_view attribute) const final;
    AXError setAttributeValue(const AXUIElement& element, std::string_view attribute,
                              const CFValue& value) final;
    AXError performAction(const AXUIElement& element, std::string_view action) final;
    AXError processIdentifier(const AXUIElement& element, ProcessIdentifier& processIdentifier) const final;

protected:
    // The desktop's window ids (an X11 window, a Wayland toplevel's number).
    using DesktopWindow = std::uint32_t;
    // What the model knows of one window now; the texts live as long as the window's record.
    struct WindowFacts {
        DesktopWindow window = 0;
        std::string_view title;
        Rect frame;
        std::string_view subrole;
        bool minimized = false;
    };

    // Whether `element` is one of this adapter's application elements.
    virtual bool isApplicationElement(const AXUIElement& element) const = 0;
    // The window an element of this adapter names, while the model has it under the same process.
    virtual std::optional<WindowFacts> windowOf(const AXUIElement& element) const = 0;
    // The application's window elements, in the model's order.
    virtual CFArray windowElementsOf(ProcessIdentifier application) const = 0;
    // The element of the active window when it is the application's, else of its main window; null
    // when it has neither.
    virtual AXUIElement focusedWindowElementOf(ProcessIdentifier application) const = 0;
    virtual DesktopWindow activeWindow() const = 0;
    virtual void requestMinimize(DesktopWindow window) = 0;
    virtual void requestActivation(DesktopWindow window) = 0;
    virtual void requestRaise(DesktopWindow window) = 0;
};

} // namespace wendlo
