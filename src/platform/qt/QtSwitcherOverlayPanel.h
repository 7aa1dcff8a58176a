#pragma once

#include "platform/qt/QtOverlayPanel.h"

#include <memory>

namespace wendlo {

// The overlay panel shown and hidden through Qt, on any desktop Qt draws on.
//
// `orderOut` counts the panel as hidden at once, but takes the window down on the next turn of the
// event loop: the windows under a panel repaint the moment it goes, and that drawing would queue
// ahead of the activation that usually follows a dismissal. An `orderFrontRegardless` before the
// window went keeps it up. What the content learns while the panel is ordered out is drawn when it
// is next ordered in; `drawContentAhead` draws it once offscreen.
class QtSwitcherOverlayPanel final : public QtOverlayPanel {
public:
    using QtOverlayPanel::QtOverlayPanel;

    // The maker of this panel, for a desktop that has none of its own.
    static std::shared_ptr<QtOverlayPanel> make(std::unique_ptr<QWidget> content, ContentLayout layoutContent,
                                                double cornerRadius, DisplayArea displayArea,
                                                CompositorQuery compositorActive);

    void setFrame(Rect frame, bool display) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void drawContentAhead() override { drawContentOffscreen(); }
    bool isVisible() const override;

private:
    bool orderedOut_ = true;
};

} // namespace wendlo
