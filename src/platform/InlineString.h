#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace wendlo {

template <class Text, class Self>
concept TextOtherThan =
    std::is_convertible_v<const Text&, std::string_view> && !std::is_same_v<std::remove_cvref_t<Text>, Self>;

// An immutable string that keeps up to `inlineCapacity` bytes inside itself and only a longer one in
// a block of its own, in the 32 bytes a std::string takes. std::string keeps 15 bytes inline, too few
// for most dictionary keys of the window list ("kCGWindowOwnerPID" has 17), so each such key was a
// separate block to fetch at every lookup; this keeps the bytes of those keys next to their entry.
// The bytes are followed by a null, so that `c_str` costs nothing, and the contents never change
// after construction: a map's key needs no more.
class InlineString {
public:
    static constexpr std::size_t inlineCapacity = 27;

    InlineString() noexcept { storage_[0] = '\0'; }
    // Implicit from anything that reads as a string_view (std::string, literals), as std::string
    // keys were, so that callers writing {std::string(key), value} keep working.
    template <TextOtherThan<InlineString> Text>
    InlineString(const Text& text) {
        assign(std::string_view(text));
    }

    InlineString(const InlineString& other) { assign(other.view()); }
    InlineString(InlineString&& other) noexcept : size_(other.size_) {
        std::memcpy(storage_, other.storage_, sizeof storage_);
        other.size_ = 0;
        other.storage_[0] = '\0';
    }
    InlineString& operator=(const InlineString& other) {
        if (this != &other) {
            InlineString copy(other);
            swap(copy);
        }
        return *this;
    }
    InlineString& operator=(InlineString&& other) noexcept {
        InlineString taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~InlineString() {
        if (isOnHeap()) {
            delete[] heapBytes();
        }
    }

    const char* data() const noexcept { return isOnHeap() ? heapBytes() : storage_; }
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::string_view view() const noexcept { return {data(), size_}; }
    operator std::string_view() const noexcept { return view(); }

    // Against string_view only: one pair of operators serves InlineString, std::string and literals
    // alike on either side, without a choice between conversions.
    friend bool operator==(const InlineString& left, std::string_view right) noexcept {
        return left.view() == right;
    }
    friend std::strong_ordering operator<=>(const InlineString& left, std::string_view right) noexcept {
        return left.view() <=> right;
    }

    friend std::ostream& operator<<(std::ostream& stream, const InlineString& text) {
        return stream << text.view();
    }

    void swap(InlineString& other) noexcept {
        char bytes[sizeof storage_];
        std::memcpy(bytes, storage_, sizeof storage_);
        std::memcpy(storage_, other.storage_, sizeof storage_);
        std::memcpy(other.storage_, bytes, sizeof storage_);
        std::swap(size_, other.size_);
    }

private:
    bool isOnHeap() const noexcept { return size_ > inlineCapacity; }

    // A long string's block pointer sits in the first bytes of the inline storage.
    char* heapBytes() const noexcept {
        char* bytes;
        std::memcpy(&bytes, storage_, sizeof bytes);
        return bytes;
    }

    void assign(std::string_view text) {
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("InlineString longer than its size field holds");
        }
        size_ = static_cast<std::uint32_t>(text.size());
        char* target = storage_;
        if (isOnHeap()) {
            target = new char[text.size() + 1];
            std::memcpy(storage_, &target, sizeof target);
        }
        if (!text.empty()) {
            std::memcpy(target, text.data(), text.size());
        }
        target[text.size()] = '\0';
    }

    alignas(8) char storage_[inlineCapacity + 1];
    std::uint32_t size_ = 0;
};

static_assert(sizeof(InlineString) == 32);

} // namespace wendlo
