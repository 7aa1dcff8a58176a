/*
 * Keeps observers in one vector in the order they were added and calls handlers synchronously
 * inside the post. Tokens come from a counter that only rises, so a removed observer's token is
 * not handed out again. A post works from its own list of recipients, which lets handlers add or
 * remove observers while it runs.
 */
#include "platform/InMemoryNotificationCenter.h"

#include <algorithm>

namespace wendlo {

NotificationObservationToken InMemoryNotificationCenter::addObserver(std::string_view name, Handler handler) {
    const NotificationObservationToken token{nextToken_++};
    observers_.push_back({token, std::string(name), std::make_shared<Handler>(std::move(handler))});
    return token;
}

void InMemoryNotificationCenter::removeObserver(NotificationObservationToken token) {
    std::erase_if(observers_, [&](const Registration& registration) { return registration.token == token; });
}

void InMemoryNotificationCenter::post(const Notification& notification) {
    std::vector<std::pair<NotificationObservationToken, std::weak_ptr<Handler>>> recipients;
    for (const Registration& registration : observers_) {
        if (registration.name == notification.name) {
            recipients.emplace_back(registration.token, registration.handler);
        }
    }
    for (const auto& [token, weakHandler] : recipients) {
        auto handler = weakHandler.lock();
        // A live handler is not proof of registration: an outer post may still hold one that a
        // nested post's handler has just removed, so the token is looked up too.
        if (handler &&
            std::any_of(observers_.begin(), observers_.end(),
                        [&](const Registration& registration) { return registration.token == token; })) {
            (*handler)(notification);
        }
    }
}

std::size_t InMemoryNotificationCenter::observerCount(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(observers_.begin(), observers_.end(),
                      [&](const Registration& registration) { return registration.name == name; }));
}

} // namespace wendlo
