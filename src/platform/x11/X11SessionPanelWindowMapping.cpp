/*
 * Passes the panel's mapping calls to the session, held weakly, after letting the native event
 * filter adopt the window. Each call locks the session anew, so the panel may outlive it.
 */
#include "platform/x11/X11SessionPanelWindowMapping.h"

#include <QCoreApplication>

namespace wendlo {

X11SessionPanelWindowMapping::X11SessionPanelWindowMapping(std::weak_ptr<X11Session> session)
    : session_(std::move(session)) {
    // The application does not own the filter, so the destructor must take it out before the
    // member is destroyed.
    QCoreApplication::instance()->installNativeEventFilter(&filter_);
}

X11SessionPanelWindowMapping::~X11SessionPanelWindowMapping() {
    // The application may already be gone at shutdown.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(&filter_);
    }
}

std::shared_ptr<X11Session> X11SessionPanelWindowMapping::adopting(QWindow& window) {
    auto session = session_.lock();
    if (session) {
        filter_.adopt(window);
    }
    return session;
}

void X11SessionPanelWindowMapping::mapOnTop(QWindow& window) {
    if (const auto session = adopting(window)) {
        session->mapOwnWindowOnTop(xcb_window_t(window.winId()));
    }
}

void X11SessionPanelWindowMapping::unmap(QWindow& window) {
    if (const auto session = adopting(window)) {
        session->unmapOwnWindow(xcb_window_t(window.winId()));
    }
}

void X11SessionPanelWindowMapping::unmapOnceMapped(QWindow& window) {
    if (const auto session = adopting(window)) {
        session->unmapOwnWindowOnceMapped(xcb_window_t(window.winId()));
    }
}

void X11SessionPanelWindowMapping::whenWindowMayGo(std::function<void()> hide) {
    if (const auto session = session_.lock()) {
        session->whenActivationSettles(std::move(hide));
    } else {
        // Without a session nothing would ever run the action, so it runs at once, inside this
        // call.
        hide();
    }
}

} // namespace wendlo
