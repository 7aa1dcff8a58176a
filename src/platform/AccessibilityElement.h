#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace wendlo {

using ProcessIdentifier = std::int32_t;
using WindowIdentifier = std::uint32_t;

// A retained reference to one Accessibility element (an application or one of its windows), the
// stand-in for AXUIElementRef. Copies share the reference, and with it the messaging timeout set on it.
// Two references are equal (CFEqual) when they name the same element of the same process, however
// and whenever they were made; the hash (CFHash) agrees with that.
class AXUIElement {
public:
    // The element number of an application's own element; its windows use other numbers.
    static constexpr std::uint64_t applicationElementNumber = 0;

    AXUIElement() = default; // a null reference
    static AXUIElement make(ProcessIdentifier processIdentifier, std::uint64_t elementNumber);
    static AXUIElement application(ProcessIdentifier processIdentifier) {
        return make(processIdentifier, applicationElementNumber);
    }

    AXUIElement(const AXUIElement& other) noexcept : reference_(other.reference_) { retain(); }
    AXUIElement(AXUIElement&& other) noexcept : reference_(std::exchange(other.reference_, nullptr)) {}
    AXUIElement& operator=(const AXUIElement& other) noexcept {
        AXUIElement(other).swap(*this);
        return *this;
    }
    AXUIElement& operator=(AXUIElement&& other) noexcept {
        AXUIElement(std::move(other)).swap(*this);
        return *this;
    }
    ~AXUIElement() { release(); }

    explicit operator bool() const { return reference_ != nullptr; }
    ProcessIdentifier processIdentifier() const { return reference_ ? reference_->processIdentifier : 0; }
    std::uint64_t elementNumber() const { return reference_ ? reference_->elementNumber : 0; }
    bool isApplication() const { return elementNumber() == applicationElementNumber; }

    // Seconds a message to the element may take before it fails; 0 means the system default.
    double messagingTimeout() const { return reference_ ? reference_->messagingTimeout : 0; }
    void setMessagingTimeout(double seconds) const {
        if (reference_) {
            reference_->messagingTimeout = seconds;
        }
    }

    // True when both are the same retained reference, not merely equal elements.
    bool isSameReference(const AXUIElement& other) const { return reference_ == other.reference_; }

    friend bool operator==(const AXUIElement& left, const AXUIElement& right) {
        return left.processIdentifier() == right.processIdentifier() &&
               left.elementNumber() == right.elementNumber() && bool(left) == bool(right);
    }
    std::size_t hash() const;

private:
    // Counted in place rather than through a shared pointer: a reference is one pointer and one
    // allocation, as elements are copied into every window record, snapshot and map key. The program
    // runs on one thread, so the count is a plain integer.
    struct Reference {
        ProcessIdentifier processIdentifier;
        std::uint32_t retainCount;
        std::uint64_t elementNumber;
        double messagingTimeout;
    };
    void retain() const {
        if (reference_) {
            ++reference_->retainCount;
        }
    }
    void release() {
        if (reference_ && --reference_->retainCount == 0) {
            delete reference_;
        }
    }
    void swap(AXUIElement& other) noexcept { std::swap(reference_, other.reference_); }

    Reference* reference_ = nullptr;
};

// The kinds of value an Accessibility value can hold, with the platform's numeric values.
enum class AXValueType : std::uint32_t { cgPoint = 1, cgSize = 2, cgRect = 3, cfRange = 4, axError = 5 };

// An Accessibility value (AXValueRef): a point, a size or a rectangle wrapped as one object.
class AXValue {
public:
    static AXValue point(Point point) { return AXValue(AXValueType::cgPoint, Rect{point, {}}); }
    static AXValue size(Size size) { return AXValue(AXValueType::cgSize, Rect{{}, size}); }
    static AXValue rect(Rect rect) { return AXValue(AXValueType::cgRect, rect); }

    AXValueType type() const { return type_; }

    // AXValueGetValue: extraction succeeds only when the requested type is the stored one.
    bool getValue(AXValueType requested, Point& out) const;
    bool getValue(AXValueType requested, Size& out) const;
    bool getValue(AXValueType requested, Rect& out) const;

    friend bool operator==(const AXValue&, const AXValue&) = default;

private:
    AXValue(AXValueType type, Rect payload) : type_(type), payload_(payload) {}
    AXValueType type_;
    Rect payload_;
};

} // namespace wendlo

template <>
struct std::hash<wendlo::AXUIElement> {
    std::size_t operator()(const wendlo::AXUIElement& element) const { return element.hash(); }
};
