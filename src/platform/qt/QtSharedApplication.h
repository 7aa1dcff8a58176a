#pragma once

#include "platform/ActionHandlerTable.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedApplication.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace wendlo {

// The application object of a Qt program. Activation raises and activates the program's visible
// top-level windows; an action is handled when a window registered a handler for its name; the
// activation policy is kept for the program to ask, since a Qt desktop has no Dock whose icon it could
// show. The program's becoming the active application is posted on the default centre as
// "NSApplicationDidBecomeActiveNotification".
class QtSharedApplication final : public QObject, public SharedApplication {
    Q_OBJECT
public:
    explicit QtSharedApplication(std::shared_ptr<NotificationCenter> defaultCenter);

    void activateIgnoringOtherApplications() override;
    bool sendAction(std::string_view action) override;
    ActivationPolicy activationPolicy() const override { return policy_; }
    bool setActivationPolicy(ActivationPolicy policy) override;

    void setActionHandler(std::string_view action, std::function<void()> handler) override {
        actionHandlers_.set(action, std::move(handler));
    }
    void removeActionHandler(std::string_view action) override { actionHandlers_.remove(action); }

private:
    std::shared_ptr<NotificationCenter> defaultCenter_;
    ActivationPolicy policy_ = ActivationPolicy::accessory;
    ActionHandlerTable actionHandlers_;
};

} // namespace wendlo
