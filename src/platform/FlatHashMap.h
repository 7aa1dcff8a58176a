#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace wendlo {

// A hash map kept in one array of slots and probed linearly, for the tables that hold an entry per
// window and are read once per window on every press. A look-up reads the slot its key hashes to
// and, most often, the next few in the same cache line, where a node-based map reads a bucket and
// then a node elsewhere in memory: a cache miss each once the table outgrows the caches.
//
// Each slot keeps 32 bits of its key's hash, mixed (zero marks a free slot). Keys are compared only
// where those agree, so a key that is costly to compare (an Accessibility element, read through its
// reference) is seldom read, and growing places the entries by their stored hash without hashing a
// key again. Erasing moves the later entries of the same run back, so there are no tombstones and
// a search ends at the first free slot.
//
// The slots are a power of two in number and at most three quarters used; the table never shrinks.
// Keys and values must be default-constructible and movable: a free slot holds default ones. Any
// hash will do, as it is mixed here. `forEach` visits the entries in slot order, which is as
// unspecified as std::unordered_map's. Pointers to values stay valid until the next insertion or
// erasure.
template <class Key, class Value, class Hash = std::hash<Key>>
class FlatHashMap {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The value under `key`; null when there is none.
    const Value* find(const Key& key) const {
        if (slots_.empty()) {
            return nullptr;
        }
        const Slot& slot = slots_[slotOf(key, mixedHash(key))];
        return slot.hash != free ? &slot.value : nullptr;
    }
    Value* find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
    bool contains(const Key& key) const { return find(key) != nullptr; }

    // The value under `key`, default-constructed when there was none.
    Value& operator[](const Key& key) {
        const std::uint32_t hash = mixedHash(key);
        if (!slots_.empty()) {
            if (Slot& slot = slots_[slotOf(key, hash)]; slot.hash != free) {
                return slot.value;
            }
        }
        if (4 * (size_ + 1) > 3 * slots_.size()) {
            rehash(std::max<std::size_t>(minimumSlotCount, 2 * slots_.size()));
        }
        Slot& slot = slots_[slotOf(key, hash)];
        slot.key = key;
        slot.hash = hash;
        ++size_;
        return slot.value;
    }

    // Room for `count` entries in all, so that filling the table up to them grows it at most once,
    // here.
    void reserve(std::size_t count) {
        const std::size_t slotCount = std::max(minimumSlotCount, std::bit_ceil((4 * count + 2) / 3));
        if (slotCount > slots_.size()) {
            rehash(slotCount);
        }
    }

    // Whether there was an entry to remove.
    bool erase(const Key& key) {
        if (slots_.empty()) {
            return false;
        }
        const std::size_t slot = slotOf(key, mixedHash(key));
        if (slots_[slot].hash == free) {
            return false;
        }
        eraseSlot(slot);
        return true;
    }

    // Removes every entry for which `predicate(key, value)` holds, and answers how many it removed.
    // An entry moved back across the end of the slots by an erasure is looked at again, so the
    // predicate may be asked twice about an entry it keeps.
    template <class Predicate>
    std::size_t eraseIf(Predicate predicate) {
        const std::size_t before = size_;
        for (std::size_t slot = 0; slot < slots_.size();) {
            const Slot& entry = slots_[slot];
            if (entry.hash != free && predicate(entry.key, entry.value)) {
                eraseSlot(slot); // a later entry may have moved into it
            } else {
                ++slot;
            }
        }
        return before - size_;
    }

    // `visit(key, value)` for every entry; the map must not change meanwhile.
    template <class Visit>
    void forEach(Visit visit) {
        for (Slot& slot : slots_) {
            if (slot.hash != free) {
                visit(std::as_const(slot.key), slot.value);
            }
        }
    }
    template <class Visit>
    void forEach(Visit visit) const {
        for (const Slot& slot : slots_) {
            if (slot.hash != free) {
                visit(slot.key, slot.value);
            }
        }
    }

private:
    // The hash beside the key, so that a 32-bit key and its hash share the eight bytes before a value
    // aligned to eight.
    struct Slot {
        Key key{};
        std::uint32_t hash = 0;
        Value value{};
    };
    static constexpr std::uint32_t free = 0;
    static constexpr std::size_t minimumSlotCount = 8;

    // The high half of a multiplication by 2^64 / φ after folding the hash's halves, so that every bit
    // of the hash reaches the bits that choose the slot (std::hash of an integer is the integer).
    static std::uint32_t mixedHash(const Key& key) {
        const auto hash = static_cast<std::uint64_t>(Hash{}(key));
        const auto mixed = static_cast<std::uint32_t>(((hash ^ (hash >> 32)) * 0x9E3779B97F4A7C15u) >> 32);
        return mixed == free ? 1 : mixed;
    }

    std::size_t homeOf(std::uint32_t hash) const { return hash & (slots_.size() - 1); }
    std::size_t after(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    // The slot holding `key`, else the free slot its search ended at. The slots must not be empty.
    std::size_t slotOf(const Key& key, std::uint32_t hash) const {
        std::size_t slot = homeOf(hash);
        while (slots_[slot].hash != free && (slots_[slot].hash != hash || !(slots_[slot].key == key))) {
            slot = after(slot);
        }
        return slot;
    }

    // Each later entry of the run whose search passes the hole moves into it, leaving a hole of its
    // own, until the run ends.
    void eraseSlot(std::size_t hole) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = after(hole); slots_[slot].hash != free; slot = after(slot)) {
            const std::size_t home = homeOf(slots_[slot].hash);
            if (((slot - home) & mask) >= ((slot - hole) & mask)) {
                slots_[hole] = std::move(slots_[slot]);
                hole = slot;
            }
        }
        slots_[hole] = Slot{};
        --size_;
    }

    void rehash(std::size_t slotCount) {
        std::vector<Slot> previous = std::exchange(slots_, std::vector<Slot>(slotCount));
        for (Slot& entry : previous) {
            if (entry.hash != free) {
                std::size_t slot = homeOf(entry.hash);
                while (slots_[slot].hash != free) {
                    slot = after(slot);
                }
                slots_[slot] = std::move(entry);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

} // namespace wendlo
