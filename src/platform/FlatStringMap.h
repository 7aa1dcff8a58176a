#pragma once

#include "platform/CoreFoundationString.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace wendlo {

// A map from strings to values kept as one vector of entries sorted by key, for the small
// dictionaries that are built once and then read a few keys at a time (a window-list entry has
// seven). Its entries lie next to each other in memory, so reading a key touches no tree nodes, and
// a small map is searched by comparing lengths before bytes. The operations behave as std::map's do:
// iteration in ascending key order, an insertion that keeps an existing entry unless it says it
// assigns, and a construction from a list that keeps the first entry of each key. Insertion moves
// the entries behind the new one, which is cheap for small maps and for keys arriving in order; a
// large map whose keys arrive in no order is best built from all its entries at once.
// Entries are read-only through iterators, so that a key cannot be changed out of order. Keys are
// CFStrings, which read as string_views and are shared by their copies: the dictionaries a window
// server builds with one set of key strings share them, so each entry is a pointer and a value, and
// reading the key of a small map touches a block that every map of the list reads too.
template <class Value>
class FlatStringMap {
public:
    using key_type = CFString;
    using mapped_type = Value;
    using value_type = std::pair<CFString, Value>;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    FlatStringMap() = default;
    FlatStringMap(std::initializer_list<value_type> entries) {
        entries_.reserve(entries.size());
        for (const value_type& entry : entries) {
            emplace(entry.first, entry.second);
        }
    }
    // All entries at once, in any order; of entries with the same key the last one stays.
    explicit FlatStringMap(std::vector<std::pair<std::string, Value>> entries) {
        entries_.reserve(entries.size());
        for (auto& [key, value] : entries) {
            entries_.emplace_back(key, std::move(value));
        }
        std::stable_sort(
            entries_.begin(), entries_.end(),
            [](const value_type& left, const value_type& right) { return left.first < right.first; });
        auto lastOfEachKey = std::unique(
            entries_.rbegin(), entries_.rend(),
            [](const value_type& left, const value_type& right) { return left.first == right.first; });
        entries_.erase(entries_.begin(), lastOfEachKey.base());
    }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    const_iterator find(std::string_view key) const {
        if (entries_.size() <= linearSearchLimit) {
            // Lengths first: most keys differ in length.
            return std::find_if(entries_.begin(), entries_.end(), [key](const value_type& entry) {
                return entry.first.size() == key.size() &&
                       sameBytes(entry.first.data(), key.data(), key.size());
            });
        }
        const auto position = lowerBound(key);
        return position != entries_.end() && position->first == key ? const_iterator(position) : end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }

    // The values under each of `keys` (distinct), null where a key is missing: what `find` gives for
    // each, found in one pass over the entries, which is cheaper for several keys of a small map.
    template <std::size_t Count>
    std::array<const Value*, Count> findEach(const std::array<std::string_view, Count>& keys) const {
        std::array<const Value*, Count> found{};
        if (entries_.size() > linearSearchLimit) {
            for (std::size_t index = 0; index < Count; ++index) {
                const auto entry = find(keys[index]);
                found[index] = entry == end() ? nullptr : &entry->second;
            }
            return found;
        }
        for (const value_type& entry : entries_) {
            for (std::size_t index = 0; index < Count; ++index) {
                if (entry.first.size() == keys[index].size() && !found[index] &&
                    sameBytes(entry.first.data(), keys[index].data(), keys[index].size())) {
                    found[index] = &entry.second;
                    break;
                }
            }
        }
        return found;
    }

    template <class Key, class... Arguments>
    std::pair<iterator, bool> emplace(Key&& key, Arguments&&... arguments) {
        const std::string_view name(key);
        auto position = lowerBound(name);
        if (position != entries_.end() && position->first == name) {
            return {position, false};
        }
        position = entries_.emplace(position, std::piecewise_construct,
                                    std::forward_as_tuple(std::forward<Key>(key)),
                                    std::forward_as_tuple(std::forward<Arguments>(arguments)...));
        return {position, true};
    }

    template <class Key, class Mapped>
    std::pair<iterator, bool> insert_or_assign(Key&& key, Mapped&& value) {
        const std::string_view name(key);
        auto position = lowerBound(name);
        if (position != entries_.end() && position->first == name) {
            position->second = std::forward<Mapped>(value);
            return {position, false};
        }
        position = entries_.emplace(position, std::forward<Key>(key), std::forward<Mapped>(value));
        return {position, true};
    }

    Value& operator[](std::string_view key) {
        auto position = lowerBound(key);
        if (position == entries_.end() || position->first != key) {
            position = entries_.emplace(position, key, Value());
        }
        return position->second;
    }

    size_type erase(std::string_view key) {
        const auto position = lowerBound(key);
        if (position == entries_.end() || position->first != key) {
            return 0;
        }
        entries_.erase(position);
        return 1;
    }

    void clear() { entries_.clear(); }

    friend bool operator==(const FlatStringMap& left, const FlatStringMap& right) = default;

private:
    static std::uint64_t eightBytesAt(const char* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // Keys of the same length often share a long prefix ("kCGWindowNumber", "kCGWindowBounds") and
    // are seldom longer than 32 bytes, so such keys are compared as eight-byte words from the end
    // (the last word overlapping the one before when the length is no multiple of eight), without a
    // call; shorter ones byte by byte.
    static bool sameBytes(const char* left, const char* right, std::size_t size) {
        if (size >= 8 && size <= 32) {
            for (std::size_t offset = size; offset > 8; offset -= 8) {
                if (eightBytesAt(left + offset - 8) != eightBytesAt(right + offset - 8)) {
                    return false;
                }
            }
            return eightBytesAt(left) == eightBytesAt(right);
        }
        if (size < 8) {
            for (std::size_t index = 0; index < size; ++index) {
                if (left[index] != right[index]) {
                    return false;
                }
            }
            return true;
        }
        return std::char_traits<char>::compare(left, right, size) == 0;
    }

    // Past this size a binary search beats comparing every key.
    static constexpr size_type linearSearchLimit = 16;

    typename std::vector<value_type>::iterator lowerBound(std::string_view key) {
        return std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const value_type& entry, std::string_view name) { return entry.first < name; });
    }
    typename std::vector<value_type>::const_iterator lowerBound(std::string_view key) const {
        return std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const value_type& entry, std::string_view name) { return entry.first < name; });
    }

    std::vector<value_type> entries_;
};

} // namespace wendlo
