#include "platform/simulated/SimulatedSharedApplication.h"

namespace wendlo {

SimulatedSharedApplication::SimulatedSharedApplication(std::shared_ptr<SimulatedDesktop> desktop)
    : desktop_(std::move(desktop)) {}

void SimulatedSharedApplication::activateIgnoringOtherApplications() {
    calls_.push_back({Call::Kind::activateIgnoringOtherApplications, {}, false});
    if (desktop_) {
        desktop_->activateApplication(desktop_->currentProcessIdentifier());
    }
}

bool SimulatedSharedApplication::sendAction(std::string_view action) {
    auto entry = actionHandlers_.find(action);
    const bool handled = entry != actionHandlers_.end();
    calls_.push_back({Call::Kind::sendAction, std::string(action), handled});
    if (handled) {
        // A copy, so that a handler may replace or remove itself while it runs.
        const std::function<void()> handler = entry->second;
        handler();
    }
    return handled;
}

void SimulatedSharedApplication::setActionHandler(std::string_view action, std::function<void()> handler) {
    actionHandlers_.insert_or_assign(std::string(action), std::move(handler));
}

void SimulatedSharedApplication::removeActionHandler(std::string_view action) {
    if (auto entry = actionHandlers_.find(action); entry != actionHandlers_.end()) {
        actionHandlers_.erase(entry);
    }
}

} // namespace wendlo
