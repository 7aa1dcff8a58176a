#pragma once

#include "platform/SwitcherOverlayPanel.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace wendlo {

// The overlay panel's Qt window, which a desktop's panel orders in and out its own way (through Qt
// in `QtSwitcherOverlayPanel`, natively on X11): a frameless, always-on-top tool window that the
// window manager neither frames nor focuses (override-redirect on X11), shown without activation and
// never accepting focus, and transparent for the pointer, so that showing or hiding it moves focus
// nowhere even where focus follows the mouse.
// The native window covers only the part of the frame that lies on the display area, so a panel of
// thousands of cards costs a screenful of pixels; its content is told which part that is.
// Without a compositor translucent corners would show black, so the window is shaped to the
// panel's rounded rectangle; on X11 it is then opaque (the server would otherwise keep a pixmap of
// its own for it and copy it to the screen at every drawing).
//
// The content is not drawn until a panel first orders it in (its updates are off).
class QtOverlayPanel : public SwitcherOverlayPanel {
public:
    // Lays the content out for the whole panel's size and the part of it on screen (panel coordinates).
    using ContentLayout = std::function<void(Size panelSize, Rect visibleInPanel)>;
    // The area a window can show in, in global points; by default every screen's.
    using DisplayArea = std::function<Rect()>;
    // Whether a compositor draws translucency; without one, the window gets a shape mask.
    using CompositorQuery = std::function<bool()>;
    // Makes a desktop's panel around its content (QtSwitcherOverlayPanel where the desktop has none of
    // its own); the arguments are the constructor's.
    using Maker = std::function<std::shared_ptr<QtOverlayPanel>(
        std::unique_ptr<QWidget> content, ContentLayout layoutContent, double cornerRadius,
        DisplayArea displayArea, CompositorQuery compositorActive)>;

    QtOverlayPanel(std::unique_ptr<QWidget> content, ContentLayout layoutContent, double cornerRadius,
                   DisplayArea displayArea = {}, CompositorQuery compositorActive = {});
    ~QtOverlayPanel() override;

    Rect frame() const override { return frame_; }

    QWidget& window() const { return *window_; }
    QWidget& content() const { return *content_; }
    // The part of the frame the native window covers, in global points.
    Rect onScreenFrame() const { return onScreen_; }
    Rect displayArea() const { return displayArea_(); }

protected:
    // Keeps `frame` as the panel's, to be laid out later.
    void keepFrame(Rect frame) { frame_ = frame; }
    // Lays the window, its content and its shape out for `frame`, which becomes the panel's.
    void layOut(Rect frame);
    // Shows the window through Qt, above every other.
    void showWindow();
    // Calls `then` after this turn of the event loop, unless the panel is gone by then: the activation
    // that usually follows a dismissal has then been requested.
    void afterThisTurn(std::function<void()> then);
    // Draws the content once into an image of the format Qt's window surfaces have, so that what is
    // prepared for it (material, texts, images) is reused by the next drawing on screen.
    void drawContentOffscreen();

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
    Rect drawnFrame_;           // the frame from its nearest whole point
    bool shapedOpaque_ = false; // an opaque window with the panel's shape, never translucent
};

} // namespace wendlo
