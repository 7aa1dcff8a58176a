#include "platform/qt/QtSharedApplication.h"

#include <QApplication>
#include <QWidget>

namespace wendlo {

QtSharedApplication::QtSharedApplication(std::shared_ptr<NotificationCenter> defaultCenter)
    : defaultCenter_(std::move(defaultCenter)) {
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
        if (window->isVisible() && !(window->windowFlags() & Qt::Tool)) {
            window->raise();
            window->activateWindow();
        }
    }
}

bool QtSharedApplication::sendAction(std::string_view action) {
    auto entry = actionHandlers_.find(action);
    if (entry == actionHandlers_.end()) {
        return false;
    }
    const std::function<void()> handler = entry->second;
    handler();
    return true;
}

bool QtSharedApplication::setActivationPolicy(ActivationPolicy policy) {
    policy_ = policy;
    return true;
}

void QtSharedApplication::setActionHandler(std::string_view action, std::function<void()> handler) {
    actionHandlers_.insert_or_assign(std::string(action), std::move(handler));
}

void QtSharedApplication::removeActionHandler(std::string_view action) {
    if (auto entry = actionHandlers_.find(action); entry != actionHandlers_.end()) {
        actionHandlers_.erase(entry);
    }
}

} // namespace wendlo
