#pragma once

#include "platform/SharedApplication.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wendlo {

// The application object over the simulated desktop. Activation brings the program's own process to
// the front of the desktop (when the desktop runs it) and is recorded; an action is handled only when a
// handler was registered for its name, as a scene or view of the program registers one in the real
// responder chain. Every call is recorded in order, for tests.
class SimulatedSharedApplication final : public SharedApplication {
public:
    explicit SimulatedSharedApplication(std::shared_ptr<SimulatedDesktop> desktop = nullptr);

    void activateIgnoringOtherApplications() override;
    bool sendAction(std::string_view action) override;

    // Makes `action` handled from now on; the handler runs each time the action is sent.
    void setActionHandler(std::string_view action, std::function<void()> handler) override;
    void removeActionHandler(std::string_view action) override;

    struct Call {
        enum class Kind { activateIgnoringOtherApplications, sendAction };
        Kind kind;
        std::string action;   // for sendAction
        bool handled = false; // for sendAction
        friend bool operator==(const Call&, const Call&) = default;
    };
    const std::vector<Call>& calls() const { return calls_; }

private:
    std::shared_ptr<SimulatedDesktop> desktop_;
    std::map<std::string, std::function<void()>, std::less<>> actionHandlers_;
    std::vector<Call> calls_;
};

} // namespace wendlo
