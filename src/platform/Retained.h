#pragma once

#include <cstdint>
#include <new>
#include <utility>

namespace wendlo {

// A shared, immutable value kept with its retain count in one block, behind a handle of one pointer:
// what a Core Foundation container or boxed value is, a retained reference to an object the
// references never change. A std::shared_ptr takes two pointers and, when made from an existing
// object, a second block; this keeps a dictionary entry's value small and one fetch away. The
// program runs on one thread, so the count is a plain integer.
template <class Value>
class Retained {
public:
    template <class... Arguments>
    explicit Retained(std::in_place_t, Arguments&&... arguments)
        : block_(new Block{1, Value(std::forward<Arguments>(arguments)...)}) {}

    Retained(const Retained& other) noexcept : block_(other.block_) { ++block_->retainCount; }
    Retained& operator=(const Retained& other) noexcept {
        Retained(other).swap(*this);
        return *this;
    }
    // A moved-from handle holds nothing: `get` answers null, as a moved-from shared pointer's does,
    // and it may be destroyed or assigned to, but not copied (a check in the copy, which every value
    // copy runs through, costs a tenth of a press).
    Retained(Retained&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Retained& operator=(Retained&& other) noexcept {
        Retained(std::move(other)).swap(*this);
        return *this;
    }
    ~Retained() {
        if (block_ && --block_->retainCount == 0) {
            destroy(block_);
        }
    }

    const Value& operator*() const noexcept { return block_->value; }
    const Value* operator->() const noexcept { return &block_->value; }
    const Value* get() const noexcept { return block_ ? &block_->value : nullptr; }

    // True when both handles share one block, not merely equal values.
    bool isSameObject(const Retained& other) const noexcept { return block_ == other.block_; }

    void swap(Retained& other) noexcept { std::swap(block_, other.block_); }

private:
    struct Block {
        std::uint32_t retainCount;
        Value value;
    };
    // Out of line: the last release is the rare case, and a deletion GCC can see inlined among the
    // handles' counts makes it warn of a use after free that cannot happen.
    [[gnu::noinline]] static void destroy(Block* block) noexcept { delete block; }
    Block* block_;
};

} // namespace wendlo
