#pragma once

#include "platform/Accessibility.h"
#include "platform/Logging.h"
#include "platform/Workspace.h"
#include "switcher/SwitcherCore.h"

#include <memory>

namespace wendlo {

// Brings one window to the front: out of the Dock when minimised, its process frontmost through the
// private focus service, raised and marked main through Accessibility, and, only when the private path
// failed, its application activated publicly. Every step runs whatever the earlier ones did; failures
// are logged and the window is always recorded as the most recent one. Main thread only; each
// Accessibility call can block for the element's messaging timeout.
class AccessibilityWindowActivationService final : public WindowActivationService {
public:
    AccessibilityWindowActivationService(std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering,
                                         std::shared_ptr<PrivateWindowFocusService> privateWindowFocusService,
                                         std::shared_ptr<Accessibility> accessibility,
                                         std::shared_ptr<Workspace> workspace);

    void activateWindow(const SwitchableWindow& window) override;

private:
    void activateApplication(const SwitchableWindow& window);

    std::shared_ptr<MostRecentlyUsedWindowOrdering> recencyOrdering_;
    std::shared_ptr<PrivateWindowFocusService> privateWindowFocusService_;
    std::shared_ptr<Accessibility> accessibility_;
    std::shared_ptr<Workspace> workspace_;
    Logger log_{LogCategory::windowActivation};
};

} // namespace wendlo
