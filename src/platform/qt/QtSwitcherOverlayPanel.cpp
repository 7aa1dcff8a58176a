#include "platform/qt/QtSwitcherOverlayPanel.h"

namespace wendlo {

std::shared_ptr<QtOverlayPanel> QtSwitcherOverlayPanel::make(std::unique_ptr<QWidget> content,
                                                             ContentLayout layoutContent, double cornerRadius,
                                                             DisplayArea displayArea,
                                                             CompositorQuery compositorActive) {
    return std::make_shared<QtSwitcherOverlayPanel>(std::move(content), std::move(layoutContent),
                                                    cornerRadius, std::move(displayArea),
                                                    std::move(compositorActive));
}

void QtSwitcherOverlayPanel::setFrame(Rect frame, bool display) {
    layOut(frame);
    if (display && isVisible()) {
        content().repaint();
    }
}

void QtSwitcherOverlayPanel::orderFrontRegardless() {
    orderedOut_ = false;
    content().setUpdatesEnabled(true);
    showWindow();
}

void QtSwitcherOverlayPanel::orderOut() {
    orderedOut_ = true;
    // What the content learns after this (a cleared model, the next presentation's first changes) is
    // drawn when the panel is next ordered in, not into a window that is going.
    content().setUpdatesEnabled(false);
    afterThisTurn([this] {
        if (orderedOut_) {
            window().hide();
        }
    });
}

bool QtSwitcherOverlayPanel::isVisible() const {
    return !orderedOut_ && window().isVisible();
}

} // namespace wendlo
