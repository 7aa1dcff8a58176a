#pragma once

#include "platform/Geometry.h"

namespace wendlo {

// The floating, non-activating panel the overlay is drawn in. An implementation is created and
// configured once (borderless, floating above everything, on every desktop, never the key or main
// window, transparent and shadowless, no animation) and is then only framed and ordered in and out:
// showing it never activates the application nor takes keyboard focus from the frontmost window.
class SwitcherOverlayPanel {
public:
    virtual ~SwitcherOverlayPanel() = default;

    // Moves and resizes the panel; with `display`, its content is drawn for the new frame at once.
    virtual void setFrame(Rect frame, bool display) = 0;
    // Brings the panel in front of every window without activating the application.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;

    // Draws the content for the current frame once where nobody sees it, so that the presentation
    // that follows finds what it draws (material, texts, images) prepared. Nothing is shown.
    virtual void drawContentAhead() {}

    virtual Rect frame() const = 0;
    virtual bool isVisible() const = 0;
};

} // namespace wendlo
