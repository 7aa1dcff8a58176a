/*
 * Reports a window's opening and closing to the shared window list and draws the window into an
 * image on request. The first `showEvent` obtains an identifier from the list; `closeEvent` and
 * the destructor both end in `reportClose`, which gives it back. The identifier is therefore also
 * the mark of being listed, and it keeps each opening paired with a single close.
 */
#include "platform/qt/QtApplicationWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace wendlo {

QtApplicationWindow::QtApplicationWindow(std::shared_ptr<ApplicationWindowList> windowList,
                                         ApplicationWindowStyle style, QWidget* parent)
    : QWidget(parent, style == ApplicationWindowStyle::panel ? Qt::Tool : Qt::Window),
      windowList_(std::move(windowList)), style_(style) {
    // Closing only hides the window; its owner decides when it is destroyed and may show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QtApplicationWindow::~QtApplicationWindow() {
    reportClose();
}

QImage QtApplicationWindow::renderSnapshot() {
    // Layouts changed since the last pass of Qt's event loop (which a simulation never runs) are
    // settled first, so the snapshot shows the window as it would be drawn next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // One image pixel per logical unit: a 400 by 300 window gives a 400 by 300 image, even on a
    // high-density screen.
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image;
}

bool QtApplicationWindow::writeSnapshot(const std::string& pngPath) {
    return renderSnapshot().save(QString::fromStdString(pngPath), "PNG");
}

void QtApplicationWindow::orderFront() {
    show();
    // A window drawn into memory has no stacking order to change.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        raise();
    }
    activateWindow();
}

void QtApplicationWindow::centerOnScreen() {
    if (QScreen* target = screen()) {
        const QRect available = target->availableGeometry();
        // An available area of 1920 by 1040 at the origin has its centre at (959, 519), so an 800
        // by 600 window moves to (559, 219).
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
}

void QtApplicationWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events also come when a hidden window reappears, and a window still listed must not be
    // listed twice. After a close the identifier is empty, so showing again lists it anew.
    if (windowIdentifier_ || !windowList_) {
        return;
    }
    // The list may keep the callback longer than the window lives; the guarded pointer then turns
    // null and the snapshot reports false.
    QPointer<QtApplicationWindow> guarded(this);
    windowIdentifier_ = windowList_->windowDidOpen(
        windowTitle().toStdString(), style_,
        [guarded](const std::string& pngPath) { return guarded && guarded->writeSnapshot(pngPath); });
}

void QtApplicationWindow::closeEvent(QCloseEvent* event) {
    reportClose();
    QWidget::closeEvent(event);
    event->accept();
}

void QtApplicationWindow::reportClose() {
    if (!windowIdentifier_) {
        return;
    }
    // The identifier is cleared before the list is told, so an observer that closes the window
    // again finds nothing left to report.
    const ApplicationWindowIdentifier identifier = *windowIdentifier_;
    windowIdentifier_.reset();
    windowList_->windowWillClose(identifier);
}

} // namespace wendlo
