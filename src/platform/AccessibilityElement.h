#pragma once

#include "platform/Geometry.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace wendlo {

using ProcessIdentifier = std::int32_t;
using WindowIdentifier = std::uint32_t;

// A retained reference to one Accessibility element (an application or one of its windows), the
// stand-in for AXUIElementRef. Copies share the reference, and with it the messaging timeout set on it.
//
// Only a platform adapter makes elements, each around a key of its own (a simulated process and
// element number, an X11 client window, a Wayland toplevel handle); everyone else copies, compares and
// hashes them and hands them back to the adapter, which reads its key out again with `key`. Two
// references are equal (CFEqual) when they were made around equal keys of the same key type, however
// and whenever they were made; the hash (CFHash) agrees with that. An element made around another
// adapter's key type (or another kind of element of the same adapter) is never equal to one of
// yours, and `key` gives nothing for it.
//
// A key type is a plain value of at most 8 bytes whose equality is that of its bytes (no padding, no
// floating point): so comparing and hashing an element read its key in place, without a call into the
// adapter, and the key lives in the element's one allocation beside its count.
class AXUIElement {
public:
    template <class Key>
    static constexpr bool isKeyType() {
        return sizeof(Key) <= 8 && std::is_trivially_copyable_v<Key> &&
               std::has_unique_object_representations_v<Key>;
    }

    AXUIElement() = default; // a null reference
    template <class Key>
    static AXUIElement make(const Key& key) {
        static_assert(isKeyType<Key>(), "a key is at most 8 bytes, compared by its bytes");
        std::uint64_t bits = 0;
        std::memcpy(&bits, &key, sizeof(Key));
        AXUIElement element;
        element.reference_ = new Reference{bits, &kindOf<Key>, 1, 0};
        return element;
    }

    // The key the element was made around; nothing for a null element or one made around another type.
    template <class Key>
    std::optional<Key> key() const {
        static_assert(isKeyType<Key>(), "a key is at most 8 bytes, compared by its bytes");
        if (!reference_ || reference_->kind != &kindOf<Key>) {
            return std::nullopt;
        }
        std::array<unsigned char, sizeof(Key)> bytes;
        std::memcpy(bytes.data(), &reference_->key, sizeof(Key));
        return std::bit_cast<Key>(bytes);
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

    // Seconds a message to the element may take before it fails; 0 means the system default. Kept in
    // single precision, as AXUIElementSetMessagingTimeout takes it.
    double messagingTimeout() const { return reference_ ? reference_->messagingTimeout : 0; }
    void setMessagingTimeout(double seconds) const {
        if (reference_) {
            reference_->messagingTimeout = static_cast<float>(seconds);
        }
    }

    // True when both are the same retained reference, not merely equal elements.
    bool isSameReference(const AXUIElement& other) const { return reference_ == other.reference_; }

    friend bool operator==(const AXUIElement& left, const AXUIElement& right) {
        if (left.reference_ == right.reference_) {
            return true;
        }
        return left.reference_ && right.reference_ && left.reference_->key == right.reference_->key &&
               left.reference_->kind == right.reference_->kind;
    }
    std::size_t hash() const { return reference_ ? static_cast<std::size_t>(reference_->key) : 0; }

private:
    // Counted in place rather than through a shared pointer: a reference is one pointer and one
    // 24-byte allocation, as elements are copied into every window record, snapshot and map key. The
    // program runs on one thread, so the count is a plain integer.
    struct Reference {
        std::uint64_t key; // the key's bytes, the rest zero
        const void* kind;  // one address per key type
        std::uint32_t retainCount;
        float messagingTimeout;
    };
    // Its address tells the key types apart; a variable, so that no two of them share one.
    template <class Key>
    static inline char kindOf = 0;

    void retain() const {
        if (reference_) {
            ++reference_->retainCount;
        }
    }
    void release() {
        if (reference_ && --reference_->retainCount == 0) {
            destroy(reference_);
        }
    }
    // Out of line: inlined into a destructor of a record holding several elements, the delete makes
    // GCC take the other elements' counts for reads of freed memory.
    static void destroy(Reference* reference) noexcept;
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
