#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace wendlo {

// Why an operation failed, in the words the log prints unchanged ("write: No space left on device").
// The text names what failed and why; a caller that adds its own context writes its own line around it.
class Failure {
public:
    explicit Failure(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }

    friend bool operator==(const Failure&, const Failure&) = default;

private:
    std::string message_;
};

// What an operation that can fail gives: its value, or the `Failure` that kept it from one. Nothing
// throws: reading the value of a failure (or the failure of a value) is a fault of the caller and ends
// the program on the spot, rather than reading memory that holds something else. A value converts
// implicitly (`return text;`); a failure is always spelled out (`return Failure("…");`), so that a
// string never becomes one by accident.
template <class T>
class [[nodiscard]] Expected {
public:
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             !std::is_same_v<std::remove_cvref_t<U>, Expected>) Expected(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool hasValue() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return hasValue(); }

    T& value() & { return *checked<0>(); }
    const T& value() const& { return *checked<0>(); }
    T&& value() && { return std::move(*checked<0>()); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or `fallback` where the caller has a documented answer for a failure.
    template <class U>
    T valueOr(U&& fallback) const& {
        return hasValue() ? value() : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U>
    T valueOr(U&& fallback) && {
        return hasValue() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
    }

    const Failure& failure() const { return *checked<1>(); }

private:
    template <std::size_t index>
    auto* checked() {
        auto* found = std::get_if<index>(&state_);
        if (!found) {
            std::abort();
        }
        return found;
    }
    template <std::size_t index>
    const auto* checked() const {
        const auto* found = std::get_if<index>(&state_);
        if (!found) {
            std::abort();
        }
        return found;
    }

    std::variant<T, Failure> state_;
};

// An operation that gives nothing but can fail: success by default, or its `Failure`.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Failure failure) : failure_(std::move(failure)), failed_(true) {}

    bool hasValue() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return hasValue(); }

    const Failure& failure() const {
        if (!failed_) {
            std::abort();
        }
        return failure_;
    }

private:
    Failure failure_{std::string()};
    bool failed_ = false;
};

} // namespace wendlo
