#pragma once

#include "platform/SwitcherOverlayPanel.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace wendlo {

// The overlay panel on Qt: a frameless, always-on-top tool window that the window manager neither
// frames nor focuses (override-redirect on X11), shown without activation and never accepting focus,
// and transparent for the pointer, so that showing or hiding it moves focus nowhere even where focus
// follows the mouse.
// The native window covers only the part of the frame that lies on the display area, so a panel of
// thousands of cards costs a screenful of pixels; its content is told which part that is.
// Without a compositor translucent corners would show black, so the window is shaped to the
// panel's rounded rectangle; on X11 it is then opaque (the server would otherwise keep a pixmap of
// its own for it and copy it to the screen at every drawing).
//
// `orderOut` counts the panel as hidden at once, but takes the native window down on the next turn
// of the event loop, and then through the hide gate when there is one: the windows under a panel
// repaint the moment it goes, and that drawing would queue at the X server ahead of the window
// manager's answer to the activation that follows a dismissal. An `orderFrontRegardless` before the
// window went keeps it up.
//
// With a native mapping (the X11 desktop's), only the first `orderFrontRegardless` shows the window
// through Qt; later ones map and unmap the already-created native window directly, without the
// round trips of Qt's show, and Qt copies its backing store to the window when the server reports it
// exposed. The desktop keeps the native unmapping from Qt, which therefore goes on drawing into that
// store. From a dismissal on, the content is not drawn (the window is still up for a moment), until
// `drawContentAhead` draws the next presentation into the store, or the next `orderFrontRegardless`
// draws it whole; after drawing ahead, what changes before the next presentation is drawn again, and
// only that. Drawing ahead and a new frame asked for while the ordered-out window is still on screen
// wait until it is down, so that a drawing ahead can follow a dismissal at once.
class QtSwitcherOverlayPanel final : public SwitcherOverlayPanel {
public:
    // Lays the content out for the whole panel's size and the part of it on screen (panel coordinates).
    using ContentLayout = std::function<void(Size panelSize, Rect visibleInPanel)>;
    // The area a window can show in, in global points; by default every screen's.
    using DisplayArea = std::function<Rect()>;
    // Whether a compositor draws translucency; without one, the window gets a shape mask.
    using CompositorQuery = std::function<bool()>;
    // Calls `hide` when the native window may go (at once, or once the desktop is ready for it).
    using HideGate = std::function<void(std::function<void()> hide)>;
    // Maps the native window on top of every other window, or unmaps it, without telling Qt.
    // `unmappedOnceMapped`: Qt is showing it for the first time; take it down once mapped.
    enum class NativeVisibility { mapped, unmapped, unmappedOnceMapped };
    using NativeMapping = std::function<void(QWindow& window, NativeVisibility visibility)>;
    // What a desktop lends the panel; each part is optional.
    struct DesktopHooks {
        HideGate hideGate;
        NativeMapping nativeMapping;
    };

    QtSwitcherOverlayPanel(std::unique_ptr<QWidget> content, ContentLayout layoutContent, double cornerRadius,
                           DisplayArea displayArea = {}, CompositorQuery compositorActive = {});
    ~QtSwitcherOverlayPanel() override;

    void setFrame(Rect frame, bool display) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void drawContentAhead() override;
    Rect frame() const override { return frame_; }
    bool isVisible() const override;
    void setDesktopHooks(DesktopHooks hooks) { hooks_ = std::move(hooks); }

    QWidget& window() const { return *window_; }
    QWidget& content() const { return *content_; }
    // The part of the frame the native window covers, in global points.
    Rect onScreenFrame() const { return onScreen_; }

private:
    void applyShape();
    void hideIfStillOrderedOut();
    // Ordered out, with the native window still on screen until the hide gate lets it go.
    bool stillUpAfterOrderOut() const;
    void applyFrameKeptForOnceDown();

    std::unique_ptr<QWidget> window_;
    QWidget* content_;
    ContentLayout layoutContent_;
    double cornerRadius_;
    DisplayArea displayArea_;
    CompositorQuery compositorActive_;
    Rect frame_;
    Rect onScreen_;
    Rect drawnFrame_; // the frame from its nearest whole point
    DesktopHooks hooks_;
    bool orderedOut_ = true;
    bool nativelyDown_ = true; // the native window is not on screen
    // Asked for while the window was still up after an order-out; done as it goes down.
    bool frameOnceDown_ = false;
    bool drawAheadOnceDown_ = false;
    bool shapedOpaque_ = false; // an opaque window with the panel's shape, never translucent
    // Outlived by a hide that is still waiting for its gate.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

} // namespace wendlo
