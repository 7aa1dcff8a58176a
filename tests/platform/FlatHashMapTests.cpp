#include "platform/FlatHashMap.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wendlo {
namespace {

// Four hash values for all keys: long runs, runs that wrap around the end of the slots, and keys
// that agree in their stored hash but differ, which is where probing and erasing could go wrong.
struct CollidingHash {
    std::size_t operator()(int key) const { return static_cast<std::size_t>(key % 4); }
};

using Entries = std::vector<std::pair<int, std::string>>;

template <class Hash>
Entries entriesOf(const FlatHashMap<int, std::string, Hash>& map) {
    Entries entries;
    map.forEach([&](const int& key, const std::string& value) { entries.emplace_back(key, value); });
    std::sort(entries.begin(), entries.end());
    return entries;
}

Entries entriesOf(const std::unordered_map<int, std::string>& map) {
    Entries entries(map.begin(), map.end());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Random insertions, assignments, erasures and look-ups, growing the map through several sizes and
// emptying it again, checked after each step against std::unordered_map.
template <class Hash>
void behavesAsUnorderedMap(unsigned seed) {
    std::mt19937 random(seed);
    for (int round = 0; round < 40; ++round) {
        FlatHashMap<int, std::string, Hash> map;
        std::unordered_map<int, std::string> reference;
        const int keyRange = std::uniform_int_distribution(1, 600)(random);
        const int operations = std::uniform_int_distribution(1, 3000)(random);
        for (int step = 0; step < operations; ++step) {
            const int key = std::uniform_int_distribution(-keyRange, keyRange)(random);
            const std::string value = "value " + std::to_string(step);
            switch (std::uniform_int_distribution(0, 9)(random)) {
            case 0:
            case 1:
            case 2:
                map[key] = value;
                reference[key] = value;
                break;
            case 3:
                // Reading through [] inserts a default value, as it does in the standard map.
                EXPECT_EQ(map[key], reference[key]);
                break;
            case 4:
            case 5:
                EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
                break;
            case 6: {
                const int divisor = std::uniform_int_distribution(2, 7)(random);
                const auto erased = [&](int candidate) { return candidate % divisor != 0; };
                EXPECT_EQ(
                    map.eraseIf([&](const int& candidate, const std::string&) { return erased(candidate); }),
                    std::erase_if(reference, [&](const auto& entry) { return erased(entry.first); }));
                break;
            }
            default: {
                const auto found = reference.find(key);
                const std::string* value = std::as_const(map).find(key);
                ASSERT_EQ(value != nullptr, found != reference.end());
                if (value) {
                    EXPECT_EQ(*value, found->second);
                    *map.find(key) += "!";
                    found->second += "!";
                }
                EXPECT_EQ(map.contains(key), reference.contains(key));
                break;
            }
            }
            ASSERT_EQ(map.size(), reference.size());
            ASSERT_EQ(map.empty(), reference.empty());
            if (step % 97 == 0) {
                ASSERT_EQ(entriesOf(map), entriesOf(reference)) << "step " << step;
            }
        }
        EXPECT_EQ(entriesOf(map), entriesOf(reference));
    }
}

TEST(FlatHashMapTest, BehavesAsUnorderedMapUnderRandomOperations) {
    behavesAsUnorderedMap<std::hash<int>>(20270102);
}

TEST(FlatHashMapTest, BehavesAsUnorderedMapWhenKeysCollide) {
    behavesAsUnorderedMap<CollidingHash>(20270103);
}

// Every value must survive each doubling of the slots and a reservation made when half are in, and a
// copy is independent of its original.
TEST(FlatHashMapTest, GrowingAndCopyingKeepEveryEntry) {
    FlatHashMap<int, std::string> map;
    for (int key = 0; key < 5000; ++key) {
        if (key == 2500) {
            map.reserve(5000);
        }
        map[key * 7919] = std::to_string(key);
    }
    FlatHashMap<int, std::string> copy = map;
    copy.eraseIf([](const int&, const std::string&) { return true; });
    EXPECT_TRUE(copy.empty());
    ASSERT_EQ(map.size(), 5000u);
    for (int key = 0; key < 5000; ++key) {
        ASSERT_NE(map.find(key * 7919), nullptr);
        EXPECT_EQ(*map.find(key * 7919), std::to_string(key));
    }
    EXPECT_EQ(map.find(1), nullptr);
}

} // namespace
} // namespace wendlo
