#include "platform/qt/QtOverlayPanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>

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

QtOverlayPanel::QtOverlayPanel(std::unique_ptr<QWidget> content, ContentLayout layoutContent,
                               double cornerRadius, DisplayArea displayArea, CompositorQuery compositorActive)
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

QtOverlayPanel::~QtOverlayPanel() = default;

void QtOverlayPanel::layOut(Rect frame) {
    frame_ = frame;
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
}

void QtOverlayPanel::applyShape() {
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

void QtOverlayPanel::showWindow() {
    window_->show();
    // Drawn into memory there is nothing to raise above (and the plugin says so on every call).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window_->raise();
    }
}

void QtOverlayPanel::afterThisTurn(std::function<void()> then) {
    // Queued on the window, which goes with the panel, and the call with it.
    QMetaObject::invokeMethod(window_.get(), std::move(then), Qt::QueuedConnection);
}

void QtOverlayPanel::drawContentOffscreen() {
    QImage scratch(content_->size() * content_->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(content_->devicePixelRatioF());
    const bool updatesWereEnabled = content_->updatesEnabled();
    content_->setUpdatesEnabled(true);
    content_->render(&scratch);
    content_->setUpdatesEnabled(updatesWereEnabled);
}

} // namespace wendlo
