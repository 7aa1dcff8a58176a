/*
 * Connects the program's application-level requests to Qt. Qt's state changes come in through the
 * constructor's connection and go out as notifications, while activation requests go to the
 * top-level windows and named actions to the handler table.
 */
#include "platform/qt/QtSharedApplication.h"

#include <QApplication>
#include <QWidget>

namespace wendlo {

QtSharedApplication::QtSharedApplication(std::shared_ptr<NotificationCenter> defaultCenter)
    : defaultCenter_(std::move(defaultCenter)) {
    // The application must exist before this object does: without one nothing is connected, and no
    // activation is ever posted. A null centre is accepted and posts nothing.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(application, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive && defaultCenter_) {
                                 defaultCenter_->post(
                                     Notification{std::string(ApplicationNotification::didBecomeActive), {}});
                             }
                         });
    }
}

void QtSharedApplication::activateIgnoringOtherApplications() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A tool window is the overlay panel; its type shares the window bit with every other, so the
        // type is compared whole.
        if (window->isVisible() &&
            (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog)) {
            window->raise();
            window->activateWindow();
        }
    }
}

bool QtSharedApplication::sendAction(std::string_view action) {
    return actionHandlers_.perform(action);
}

// Accepts every policy and reports success; nothing but the stored value changes.
bool QtSharedApplication::setActivationPolicy(ActivationPolicy policy) {
    policy_ = policy;
    return true;
}

} // namespace wendlo
