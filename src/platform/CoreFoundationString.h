#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace wendlo {

// The length of the longest start of `text` of at most `maximum` bytes that does not end inside a
// UTF-8 sequence, so that cutting text there leaves whole characters.
constexpr std::size_t utf8PrefixLength(std::string_view text, std::size_t maximum) noexcept {
    if (text.size() <= maximum) {
        return text.size();
    }
    const auto continues = [text](std::size_t index) {
        return (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80; // 10xxxxxx
    };
    // At most three continuation bytes follow the byte that starts a character.
    std::size_t length = maximum;
    while (length > 0 && maximum - length < 3 && continues(length)) {
        --length;
    }
    return continues(length) ? maximum : length;
}

// An immutable string shared by its copies, the stand-in for CFStringRef: one pointer to a block
// that holds the retain count, the length and the bytes (followed by a null, so that `c_str` costs
// nothing). A copy retains the block instead of copying the bytes, so a title handed from an answer
// to a dictionary to a reader is written once, and a value holding a string stays one pointer wide.
// The empty string holds no block. The program runs on one thread, so the count is a plain integer.
// The length field holds 4 GiB: longer text (no title, name or value this program handles comes near
// it) keeps its first 4 GiB, cut between characters, rather than failing a constructor that cannot.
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

        static Block* make(std::string_view whole) {
            const std::string_view text =
                whole.substr(0, utf8PrefixLength(whole, std::numeric_limits<std::uint32_t>::max()));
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
