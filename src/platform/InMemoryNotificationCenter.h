#pragma once

#include "platform/NotificationCenter.h"

#include <memory>
#include <vector>

namespace wendlo {

// A notification centre in memory. Posting delivers at once, in registration order, to the observers
// registered for the name when the post began and still registered when their turn comes.
class InMemoryNotificationCenter final : public NotificationCenter {
public:
    NotificationObservationToken addObserver(std::string_view name, Handler handler) override;
    void removeObserver(NotificationObservationToken token) override;
    void post(const Notification& notification) override;

    std::size_t observerCount(std::string_view name) const;
    std::size_t observerCount() const { return observers_.size(); }

private:
    struct Registration {
        NotificationObservationToken token;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Registration> observers_;
    std::uint64_t nextToken_ = 1;
};

} // namespace wendlo
