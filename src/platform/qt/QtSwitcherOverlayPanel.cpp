#include "platform/qt/QtSwitcherOverlayPanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <utility>

namespace wendlo {

namespace {

Rect allScreens() {
    QRect united;
    for (const QScreen* screen : QGuiApplication::screens()) {
        united = united.united(screen->geometry());
    }
    return Rect::make(united.x(), united.y(), united.width(), united.height());
}

} // namespace

QtSwitcherOverlayPanel::QtSwitcherOverlayPanel(std::unique_ptr<QWidget> content, ContentLayout layoutContent,
                                               double cornerRadius, DisplayArea displayArea,
                                               CompositorQuery compositorActive)
    // Transparent for input (an empty input shape on X11): the pointer never enters the panel, so its
    // coming and going sends the window under the pointer no crossing event, which a window manager
    // that focuses on pointer entry would take for the person pointing there.
    : window_(std::make_unique<QWidget>(nullptr,
                                        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                                            Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput)),
      content_(content.release()), layoutContent_(std::move(layoutContent)), cornerRadius_(cornerRadius),
      displayArea_(displayArea ? std::move(displayArea) : DisplayArea(allScreens)),
      compositorActive_(compositorActive ? std::move(compositorActive)
                                         : CompositorQuery([] { return false; })) {
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Without a compositor an X server keeps every window with an alpha channel in a pixmap of its
    // own, allocated at each map and copied to the screen after each drawing; the panel's corners
    // come from its shape there, so its window is opaque and drawn straight to the screen.
    shapedOpaque_ = QGuiApplication::platformName() == QLatin1String("xcb") && !compositorActive_();
    if (!shapedOpaque_) {
        window_->setAttribute(Qt::WA_TranslucentBackground);
    }
    window_->setFocusPolicy(Qt::NoFocus);
    window_->setWindowTitle(QStringLiteral("Wendlo overlay"));
    content_->setParent(window_.get());
    content_->setFocusPolicy(Qt::NoFocus);
    content_->setUpdatesEnabled(false);
}

QtSwitcherOverlayPanel::~QtSwitcherOverlayPanel() = default;

void QtSwitcherOverlayPanel::setFrame(Rect frame, bool display) {
    frame_ = frame;
    if (stillUpAfterOrderOut()) {
        // Laid out, moved and reshaped once it is down: on screen it keeps the presentation it showed.
        frameOnceDown_ = true;
        return;
    }
    // Drawn from a whole point, so that the material, the texts and the images land on whole pixels
    // of the window instead of being resampled half a pixel off.
    drawnFrame_ = Rect{{std::round(frame.minX()), std::round(frame.minY())}, frame.size};
    onScreen_ = drawnFrame_.intersected(displayArea_());
    if (onScreen_.width() < 1 || onScreen_.height() < 1) {
        // Nothing of it is on a screen; a one-point window keeps the native window alive.
        onScreen_ = Rect::make(drawnFrame_.minX(), drawnFrame_.minY(), 1, 1);
    }
    const QRect native(int(std::floor(onScreen_.minX())), int(std::floor(onScreen_.minY())),
                       int(std::ceil(onScreen_.width())), int(std::ceil(onScreen_.height())));
    window_->setGeometry(native);
    content_->setGeometry(0, 0, native.width(), native.height());
    layoutContent_(frame.size, Rect::make(native.x() - drawnFrame_.minX(), native.y() - drawnFrame_.minY(),
                                          native.width(), native.height()));
    applyShape();
    if (display && isVisible()) {
        content_->repaint();
    }
}

void QtSwitcherOverlayPanel::applyShape() {
    if (!shapedOpaque_ && (QGuiApplication::platformName() != QLatin1String("xcb") || compositorActive_())) {
        window_->clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(drawnFrame_.minX() - onScreen_.minX(), drawnFrame_.minY() - onScreen_.minY(),
                                drawnFrame_.width(), drawnFrame_.height()),
                         cornerRadius_, cornerRadius_);
    window_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool QtSwitcherOverlayPanel::stillUpAfterOrderOut() const {
    return hooks_.nativeMapping && orderedOut_ && !nativelyDown_;
}

void QtSwitcherOverlayPanel::applyFrameKeptForOnceDown() {
    if (std::exchange(frameOnceDown_, false)) {
        setFrame(frame_, false);
    }
}

void QtSwitcherOverlayPanel::orderFrontRegardless() {
    const bool wasOrderedOut = orderedOut_;
    orderedOut_ = false;
    drawAheadOnceDown_ = false;
    applyFrameKeptForOnceDown();
    // Drawn whole for this presentation, unless drawn ahead: then only what changed since is drawn.
    content_->setUpdatesEnabled(true);
    // Qt counts a natively unmapped window as visible: it is the first show that goes through Qt.
    if (hooks_.nativeMapping && window_->isVisible()) {
        if (wasOrderedOut) {
            hooks_.nativeMapping(*window_->windowHandle(), NativeVisibility::mapped);
        }
        nativelyDown_ = false;
        return;
    }
    nativelyDown_ = false;
    window_->show();
    // Drawn into memory there is nothing to raise above (and the plugin says so on every call).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window_->raise();
    }
}

void QtSwitcherOverlayPanel::orderOut() {
    orderedOut_ = true;
    // What the content learns after this (a cleared model, the next presentation's first changes) is
    // drawn when the panel is next ordered in, not into a window that is going.
    content_->setUpdatesEnabled(false);
    // After this turn: the activation that usually follows a dismissal has then been requested.
    QMetaObject::invokeMethod(
        window_.get(),
        [this] {
            if (!hooks_.hideGate) {
                hideIfStillOrderedOut();
                return;
            }
            hooks_.hideGate([this, alive = std::weak_ptr<int>(lifetime_)] {
                if (!alive.expired()) {
                    hideIfStillOrderedOut();
                }
            });
        },
        Qt::QueuedConnection);
}

void QtSwitcherOverlayPanel::hideIfStillOrderedOut() {
    if (!orderedOut_) {
        return;
    }
    nativelyDown_ = true;
    if (hooks_.nativeMapping && window_->isVisible()) {
        hooks_.nativeMapping(*window_->windowHandle(), NativeVisibility::unmapped);
        applyFrameKeptForOnceDown();
        if (std::exchange(drawAheadOnceDown_, false)) {
            drawContentAhead();
        }
        return;
    }
    window_->hide();
}

void QtSwitcherOverlayPanel::drawContentAhead() {
    if (stillUpAfterOrderOut()) {
        // Drawn now, the next presentation would show where the last one is still on screen.
        drawAheadOnceDown_ = true;
        return;
    }
    if (hooks_.nativeMapping) {
        // Qt counts the natively unmapped window as shown: this drawing goes to its backing store,
        // and the next map only copies that to the screen.
        content_->setUpdatesEnabled(true);
        if (window_->isVisible()) {
            content_->repaint();
            return;
        }
        // The first show goes through Qt and waits on the server. Made here, off every screen, and
        // taken down as soon as the server has mapped it, it leaves the first presentation only a
        // map of the window, as the later ones are; Qt draws the content when it sees the window mapped.
        const QRect geometry = window_->geometry();
        const Rect area = displayArea_();
        window_->setGeometry(
            QRect(QPoint(int(area.minX()) - geometry.width() - 100, int(area.minY())), geometry.size()));
        window_->show();
        hooks_.nativeMapping(*window_->windowHandle(), NativeVisibility::unmappedOnceMapped);
        return;
    }
    // Into an image of the format Qt's window surfaces have, so that what is prepared for it is reused.
    QImage scratch(content_->size() * content_->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(content_->devicePixelRatioF());
    const bool updatesWereEnabled = content_->updatesEnabled();
    content_->setUpdatesEnabled(true);
    content_->render(&scratch);
    content_->setUpdatesEnabled(updatesWereEnabled);
}

bool QtSwitcherOverlayPanel::isVisible() const {
    return !orderedOut_ && window_->isVisible();
}

} // namespace wendlo
