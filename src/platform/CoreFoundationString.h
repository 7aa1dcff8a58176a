#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace wendlo {

// An immutable string shared by its copies, the stand-in for CFStringRef: one pointer to a block
// that holds the retain count, the length and the bytes (followed by a null, so that `c_str` costs
// nothing). A copy retains the block instead of copying the bytes, so a title handed from an answer
// to a dictionary to a reader is written once, and a value holding a string stays one pointer wide.
// The empty string holds no block. The program runs on one thread, so the count is a plain integer.
class CFString {
public:
    CFString() noexcept = default;
    // Implicit, as std::string is from a literal or a view, so that a string can be given wherever
    // one is expected.
    CFString(std::string_view text) : block_(text.empty() ? nullptr : Block::make(text)) {}
    CFString(const std::string& text) : CFString(std::string_view(text)) {}
    CFString(const char* text) : CFString(std::string_view(text)) {}

    CFString(const CFString& other) noexcept : block_(other.block_) {
        if (block_) {
            ++block_->retainCount;
        }
    }
    CFString(CFString&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    CFString& operator=(const CFString& other) noexcept {
        CFString(other).swap(*this);
        return *this;
    }
    CFString& operator=(CFString&& other) noexcept {
        CFString(std::move(other)).swap(*this);
        return *this;
    }
    ~CFString() {
        if (block_ && --block_->retainCount == 0) {
            Block::destroy(block_);
        }
    }

    const char* data() const noexcept { return block_ ? block_->bytes() : ""; }
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept { return block_ ? block_->size : 0; }
    bool empty() const noexcept { return !block_; }
    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }

    // Against string_view only: one pair of operators serves CFString, std::string and literals
    // alike on either side, without a choice between conversions. Bytes that are the same bytes are
    // not compared: a string against a copy of itself is told at once.
    friend bool operator==(const CFString& left, std::string_view right) noexcept {
        return (left.data() == right.data() && left.size() == right.size()) || left.view() == right;
    }
    friend std::strong_ordering operator<=>(const CFString& left, std::string_view right) noexcept {
        return left.view() <=> right;
    }
    friend std::ostream& operator<<(std::ostream& stream, const CFString& text) {
        return stream << text.view();
    }

    // True when both share one block, not merely equal bytes.
    bool isSameObject(const CFString& other) const noexcept { return block_ == other.block_; }
    // The block the bytes lie in, as the allocator gave it, for weighing memory; null when empty.
    const void* storage() const noexcept { return block_; }

    void swap(CFString& other) noexcept { std::swap(block_, other.block_); }

private:
    struct Block {
        std::uint32_t retainCount;
        std::uint32_t size;

        char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }

        static Block* make(std::string_view text) {
            if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
                throw std::length_error("CFString longer than its length field holds");
            }
            void* memory = ::operator new(sizeof(Block) + text.size() + 1);
            Block* block = new (memory) Block{1, static_cast<std::uint32_t>(text.size())};
            std::memcpy(block->bytes(), text.data(), text.size());
            block->bytes()[text.size()] = '\0';
            return block;
        }
        static void destroy(Block* block) noexcept {
            block->~Block();
            ::operator delete(block);
        }
    };
    Block* block_ = nullptr;
};

} // namespace wendlo
