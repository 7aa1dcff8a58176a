#pragma once

#include "platform/Workspace.h"

#include <functional>
#include <string_view>

namespace wendlo {

namespace ApplicationNotification {
// Posted on the default centre, from the main queue, each time the program becomes the active
// application (the delegate's applicationDidBecomeActive: runs for the same event).
inline constexpr std::string_view didBecomeActive = "NSApplicationDidBecomeActiveNotification";
} // namespace ApplicationNotification

// The application object of the running program (NSApp), as far as the program drives it from
// outside its views. Main thread only.
class SharedApplication {
public:
    virtual ~SharedApplication() = default;

    // activateIgnoringOtherApps: YES: the program comes to the front whatever application is frontmost.
    virtual void activateIgnoringOtherApplications() = 0;
    // sendAction:to:nil from:nil: the action (a selector name such as "showSettingsWindow:") goes up the
    // responder chain to whoever answers it. Answers whether anyone handled it.
    virtual bool sendAction(std::string_view action) = 0;
    // Puts a handler of `action` into the responder chain (as a scene of the program answers
    // "showSettingsWindow:"); it runs each time the action is sent, until replaced or removed.
    virtual void setActionHandler(std::string_view action, std::function<void()> handler) = 0;
    virtual void removeActionHandler(std::string_view action) = 0;

    // The program's own activation policy (Dock icon and menu bar with `regular`, neither with
    // `accessory`). setActivationPolicy: answers whether the policy was changed; an application object
    // that cannot change it answers false and keeps answering `accessory`.
    virtual ActivationPolicy activationPolicy() const { return ActivationPolicy::accessory; }
    virtual bool setActivationPolicy(ActivationPolicy policy) {
        static_cast<void>(policy);
        return false;
    }
};

} // namespace wendlo
