#pragma once

#include "platform/SwitcherOverlayPanel.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace wendlo {

// The overlay panel on Qt: a frameless, always-on-top tool window that the window manager neither
// frames nor focuses (override-redirect on X11), shown without activation and never accepting focus.
// The native window covers only the part of the frame that lies on the display area, so a panel of
// thousands of cards costs a screenful of pixels; its content is told which part that is.
// Without a compositor translucent corners would show black, so the window is shaped to the
// panel's rounded rectangle.
class QtSwitcherOverlayPanel final : public SwitcherOverlayPanel {
public:
    // Lays the content out for the whole panel's size and the part of it on screen (panel coordinates).
    using ContentLayout = std::function<void(Size panelSize, Rect visibleInPanel)>;
    // The area a window can show in, in global points; by default every screen's.
    using DisplayArea = std::function<Rect()>;
    // Whether a compositor draws translucency; without one, the window gets a shape mask.
    using CompositorQuery = std::function<bool()>;

    QtSwitcherOverlayPanel(std::unique_ptr<QWidget> content, ContentLayout layoutContent, double cornerRadius,
                           DisplayArea displayArea = {}, CompositorQuery compositorActive = {});
    ~QtSwitcherOverlayPanel() override;

    void setFrame(Rect frame, bool display) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    Rect frame() const override { return frame_; }
    bool isVisible() const override;

    QWidget& window() const { return *window_; }
    QWidget& content() const { return *content_; }
    // The part of the frame the native window covers, in global points.
    Rect onScreenFrame() const { return onScreen_; }

private:
    void applyShape();

    std::unique_ptr<QWidget> window_;
    QWidget* content_;
    ContentLayout layoutContent_;
    double cornerRadius_;
    DisplayArea displayArea_;
    CompositorQuery compositorActive_;
    Rect frame_;
    Rect onScreen_;
};

} // namespace wendlo
