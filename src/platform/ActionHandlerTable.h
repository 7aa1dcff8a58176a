#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace wendlo {

// The answerers of the actions an application object sends up its responder chain, by action name
// ("showSettingsWindow:"): what a scene or window registered to handle.
class ActionHandlerTable {
public:
    void set(std::string_view action, std::function<void()> handler) {
        handlers_.insert_or_assign(std::string(action), std::move(handler));
    }
    void remove(std::string_view action) {
        if (auto entry = handlers_.find(action); entry != handlers_.end()) {
            handlers_.erase(entry);
        }
    }
    bool handles(std::string_view action) const { return handlers_.find(action) != handlers_.end(); }
    // Runs the action's handler; false when nobody answers it. The handler runs from a copy, so that it
    // may replace or remove itself while it runs.
    bool perform(std::string_view action) const {
        auto entry = handlers_.find(action);
        if (entry == handlers_.end()) {
            return false;
        }
        const std::function<void()> handler = entry->second;
        handler();
        return true;
    }

private:
    std::map<std::string, std::function<void()>, std::less<>> handlers_;
};

} // namespace wendlo
