/*
 * Converts Qt's screen geometry and pointer position into the platform's own value types, reading
 * them from Qt on each call, so a returned description does not follow later changes to the
 * screens.
 */
#include "platform/qt/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace wendlo {

namespace {

Rect rectOf(const QRect& rect) {
    return Rect::make(rect.x(), rect.y(), rect.width(), rect.height());
}

ScreenDescription describe(const QScreen& screen) {
    return {rectOf(screen.geometry()), rectOf(screen.availableGeometry()), screen.devicePixelRatio()};
}

} // namespace

std::vector<ScreenDescription> QtScreens::screens() const {
    std::vector<ScreenDescription> described;
    for (const QScreen* screen : QGuiApplication::screens()) {
        described.push_back(describe(*screen));
    }
    return described;
}

std::optional<ScreenDescription> QtScreens::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Qt reports a null primary screen when none is connected; that becomes an empty optional
    // instead of a null dereference.
    return primary ? std::optional(describe(*primary)) : std::nullopt;
}

Point QtScreens::mouseLocation() const {
    const QPoint position = QCursor::pos();
    return {double(position.x()), double(position.y())};
}

} // namespace wendlo
