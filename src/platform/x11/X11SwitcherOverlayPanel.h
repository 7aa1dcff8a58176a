#pragma once

#include "platform/qt/QtOverlayPanel.h"

#include <QWindow>
#include <functional>
#include <memory>

namespace wendlo {

// How the X11 panel's window goes on and off the screen apart from the toolkit, and when it may go.
// `X11SessionPanelWindowMapping` is the X server's; tests record the calls.
class X11PanelWindowMapping {
public:
    virtual ~X11PanelWindowMapping() = default;
    // Maps the window on top of every other, or unmaps it, without the toolkit learning of it.
    virtual void mapOnTop(QWindow& window) = 0;
    virtual void unmap(QWindow& window) = 0;
    // The toolkit is showing the window for the first time: takes it down once the server mapped it.
    virtual void unmapOnceMapped(QWindow& window) = 0;
    // Calls `hide` once the window may go: when the window manager has made the activation that
    // follows a dismissal, or at once.
    virtual void whenWindowMayGo(std::function<void()> hide) = 0;
};

// The overlay panel on the X11 desktop. Only the first show goes through Qt; later ones map and
// unmap the already-created native window directly, without the round trips of Qt's show, and Qt
// copies its backing store to the window when the server reports it exposed. The mapping keeps the
// native unmapping from Qt, which therefore goes on counting the window as shown and drawing into
// that store.
//
// `orderOut` counts the panel as hidden at once, but takes the window down on the next turn of the
// event loop, and then only once the mapping lets it go: the windows under a panel repaint the
// moment it goes, and that drawing would queue at the X server ahead of the window manager's answer
// to the activation that follows a dismissal. An `orderFrontRegardless` before the window went keeps
// it up. From a dismissal on, the content is not drawn (the window is still up for a moment), until
// `drawContentAhead` draws the next presentation into the store, or the next `orderFrontRegardless`
// draws it whole; after drawing ahead, what changes before the next presentation is drawn again, and
// only that. Drawing ahead and a new frame asked for while the ordered-out window is still on screen
// wait until it is down, so that a drawing ahead can follow a dismissal at once.
class X11SwitcherOverlayPanel final : public QtOverlayPanel {
public:
    X11SwitcherOverlayPanel(std::unique_ptr<QWidget> content, ContentLayout layoutContent,
                            double cornerRadius, DisplayArea displayArea, CompositorQuery compositorActive,
                            std::shared_ptr<X11PanelWindowMapping> mapping);

    // Makes this panel over `mapping`, for the Qt views' panel factory.
    static Maker maker(std::shared_ptr<X11PanelWindowMapping> mapping);

    void setFrame(Rect frame, bool display) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void drawContentAhead() override;
    bool isVisible() const override;

private:
    void hideIfStillOrderedOut();
    // Ordered out, with the native window still on screen until the mapping lets it go.
    bool stillUpAfterOrderOut() const { return orderedOut_ && !nativelyDown_; }
    void applyFrameKeptForOnceDown();

    std::shared_ptr<X11PanelWindowMapping> mapping_;
    bool orderedOut_ = true;
    bool nativelyDown_ = true; // the native window is not on screen
    // Asked for while the window was still up after an order-out; done as it goes down.
    bool frameOnceDown_ = false;
    bool drawAheadOnceDown_ = false;
    // Outlived by a hide that is still waiting for the mapping.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

} // namespace wendlo
