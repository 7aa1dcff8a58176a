#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace wendlo {

// Keeps one observation alive; the observation ends when the subscription is destroyed or reset.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> handler) : handler_(std::move(handler)) {}
    void reset() { handler_.reset(); }
    bool isActive() const { return handler_ != nullptr; }

private:
    std::shared_ptr<void> handler_;
};

// A list of observers that tolerates change during notification: an observer that ends its own
// subscription, or another's, while being notified is simply not called again; one added during a
// notification is first called at the next.
template <class... Arguments>
class ObserverList {
public:
    using Handler = std::function<void(Arguments...)>;

    [[nodiscard]] Subscription add(Handler handler) {
        auto shared = std::make_shared<Handler>(std::move(handler));
        std::erase_if(handlers_, [](const std::weak_ptr<Handler>& entry) { return entry.expired(); });
        handlers_.push_back(shared);
        return Subscription(shared);
    }

    void notify(Arguments... arguments) const {
        const std::vector<std::weak_ptr<Handler>> snapshot = handlers_;
        for (const std::weak_ptr<Handler>& entry : snapshot) {
            if (auto handler = entry.lock()) {
                (*handler)(arguments...);
            }
        }
    }

    bool isEmpty() const {
        return std::none_of(handlers_.begin(), handlers_.end(),
                            [](const auto& entry) { return !entry.expired(); });
    }

private:
    std::vector<std::weak_ptr<Handler>> handlers_;
};

// A value whose observers are told when it really changes (by the value's equality). Two other kinds
// of write exist for where that rule must not hold: storing without telling, and telling on every write.
template <class T>
class ObservableValue {
public:
    explicit ObservableValue(T initial = T()) : value_(std::move(initial)) {}

    const T& get() const { return value_; }

    // Stores and tells the observers, only when the value differs from the current one.
    void set(T value) {
        if (value == value_) {
            return;
        }
        value_ = std::move(value);
        observers_.notify(value_);
    }

    void setWithoutNotifying(T value) { value_ = std::move(value); }

    void setAndAlwaysNotify(T value) {
        value_ = std::move(value);
        observers_.notify(value_);
    }

    [[nodiscard]] Subscription observe(std::function<void(const T&)> observer) {
        return observers_.add(std::move(observer));
    }

private:
    T value_;
    ObserverList<const T&> observers_;
};

} // namespace wendlo
