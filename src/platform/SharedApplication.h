#pragma once

#include <functional>
#include <string_view>

namespace wendlo {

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
};

} // namespace wendlo
