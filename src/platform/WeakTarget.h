#pragma once

#include <memory>
#include <utility>

namespace wendlo {

// Wraps `action` so that it holds `target` weakly: once the target is gone, calling it does nothing.
// This is how timer actions and notification handlers refer back to their owner.
template <class Target, class Action>
auto weaklyBound(const std::shared_ptr<Target>& target, Action action) {
    return [weakTarget = std::weak_ptr<Target>(target), action = std::move(action)](auto&&... arguments) {
        if (auto strongTarget = weakTarget.lock()) {
            action(*strongTarget, std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

} // namespace wendlo
