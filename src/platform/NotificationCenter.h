#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace wendlo {

// A posted notification. User-info values are of whatever type the poster documents (a
// `RunningApplication` under "NSWorkspaceApplicationKey", a string, …); a reader that expects
// another type finds nothing.
struct Notification {
    std::string name;
    std::map<std::string, std::any, std::less<>> userInfo;

    template <class T>
    const T* userInfoValue(std::string_view key) const {
        auto entry = userInfo.find(key);
        return entry == userInfo.end() ? nullptr : std::any_cast<T>(&entry->second);
    }
};

// Identifies one observer registration; removing it by this token ends the registration.
struct NotificationObservationToken {
    std::uint64_t value = 0;
    friend bool operator==(const NotificationObservationToken&,
                           const NotificationObservationToken&) = default;
};

// A notification centre (the default one, the workspace's or the distributed one). Handlers run on the
// main queue; an observer may add or remove observers, itself included, while being notified.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    using Handler = std::function<void(const Notification&)>;
    virtual NotificationObservationToken addObserver(std::string_view name, Handler handler) = 0;
    virtual void removeObserver(NotificationObservationToken token) = 0;
    virtual void post(const Notification& notification) = 0;
};

// The notification centres of one login session.
struct NotificationCenters {
    std::shared_ptr<NotificationCenter> defaultCenter;
    std::shared_ptr<NotificationCenter> workspaceCenter;
    std::shared_ptr<NotificationCenter> distributedCenter;
};

} // namespace wendlo
