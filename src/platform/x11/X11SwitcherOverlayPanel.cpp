#include "platform/x11/X11SwitcherOverlayPanel.h"

#include <utility>

namespace wendlo {

X11SwitcherOverlayPanel::X11SwitcherOverlayPanel(std::unique_ptr<QWidget> content,
                                                 ContentLayout layoutContent, double cornerRadius,
                                                 DisplayArea displayArea, CompositorQuery compositorActive,
                                                 std::shared_ptr<X11PanelWindowMapping> mapping)
    : QtOverlayPanel(std::move(content), std::move(layoutContent), cornerRadius, std::move(displayArea),
                     std::move(compositorActive)),
      mapping_(std::move(mapping)) {}

QtOverlayPanel::Maker X11SwitcherOverlayPanel::maker(std::shared_ptr<X11PanelWindowMapping> mapping) {
    return [mapping = std::move(mapping)](
               std::unique_ptr<QWidget> content, ContentLayout layoutContent, double cornerRadius,
               DisplayArea displayArea, CompositorQuery compositorActive) -> std::shared_ptr<QtOverlayPanel> {
        return std::make_shared<X11SwitcherOverlayPanel>(std::move(content), std::move(layoutContent),
                                                         cornerRadius, std::move(displayArea),
                                                         std::move(compositorActive), mapping);
    };
}

void X11SwitcherOverlayPanel::setFrame(Rect frame, bool display) {
    if (stillUpAfterOrderOut()) {
        // Laid out, moved and reshaped once it is down: on screen it keeps the presentation it showed.
        keepFrame(frame);
        frameOnceDown_ = true;
        return;
    }
    layOut(frame);
    if (display && isVisible()) {
        content().repaint();
    }
}

void X11SwitcherOverlayPanel::applyFrameKeptForOnceDown() {
    if (std::exchange(frameOnceDown_, false)) {
        setFrame(frame(), false);
    }
}

void X11SwitcherOverlayPanel::orderFrontRegardless() {
    const bool wasOrderedOut = orderedOut_;
    orderedOut_ = false;
    drawAheadOnceDown_ = false;
    applyFrameKeptForOnceDown();
    // Drawn whole for this presentation, unless drawn ahead: then only what changed since is drawn.
    content().setUpdatesEnabled(true);
    // Qt counts a natively unmapped window as visible: it is the first show that goes through Qt.
    if (window().isVisible()) {
        if (wasOrderedOut) {
            mapping_->mapOnTop(*window().windowHandle());
        }
        nativelyDown_ = false;
        return;
    }
    nativelyDown_ = false;
    showWindow();
}

void X11SwitcherOverlayPanel::orderOut() {
    orderedOut_ = true;
    // What the content learns after this (a cleared model, the next presentation's first changes) is
    // drawn when the panel is next ordered in, or drawn ahead, not into a window that is going.
    content().setUpdatesEnabled(false);
    afterThisTurn([this] {
        mapping_->whenWindowMayGo([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (!alive.expired()) {
                hideIfStillOrderedOut();
            }
        });
    });
}

void X11SwitcherOverlayPanel::hideIfStillOrderedOut() {
    if (!orderedOut_) {
        return;
    }
    nativelyDown_ = true;
    if (!window().isVisible()) {
        return;
    }
    mapping_->unmap(*window().windowHandle());
    applyFrameKeptForOnceDown();
    if (std::exchange(drawAheadOnceDown_, false)) {
        drawContentAhead();
    }
}

void X11SwitcherOverlayPanel::drawContentAhead() {
    if (stillUpAfterOrderOut()) {
        // Drawn now, the next presentation would show where the last one is still on screen.
        drawAheadOnceDown_ = true;
        return;
    }
    // Qt counts the natively unmapped window as shown: this drawing goes to its backing store, and
    // the next map only copies that to the screen.
    content().setUpdatesEnabled(true);
    if (window().isVisible()) {
        content().repaint();
        return;
    }
    // The first show goes through Qt and waits on the server. Made here, off every screen, and taken
    // down as soon as the server has mapped it, it leaves the first presentation only a map of the
    // window, as the later ones are; Qt draws the content when it sees the window mapped.
    const QRect geometry = window().geometry();
    const Rect area = displayArea();
    window().setGeometry(
        QRect(QPoint(int(area.minX()) - geometry.width() - 100, int(area.minY())), geometry.size()));
    window().show();
    mapping_->unmapOnceMapped(*window().windowHandle());
}

bool X11SwitcherOverlayPanel::isVisible() const {
    return !orderedOut_ && window().isVisible();
}

} // namespace wendlo
