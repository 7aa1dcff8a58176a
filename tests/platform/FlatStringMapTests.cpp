/*
 * Holds a string-keyed flat map against std::map, which serves as the model of correct behaviour.
 * A long random run applies the same operation to both and compares their full contents after each
 * step, so a fault shows at the operation that caused it. The other tests cover what random steps
 * do not reach: copies and moves, duplicates given at construction, and equality. Entries are
 * expected in the order of std::map throughout, by the bytes of the key and not by insertion.
 */
#include "platform/FlatStringMap.h"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {
namespace {

using Reference = std::map<std::string, int, std::less<>>;

// Copies the entries in iteration order without sorting them, so comparing two of these lists also
// checks the map's own order.
std::vector<std::pair<std::string, int>> entriesOf(const FlatStringMap<int>& map) {
    return {map.begin(), map.end()};
}

std::vector<std::pair<std::string, int>> entriesOf(const Reference& map) {
    return {map.begin(), map.end()};
}

// Keys of equal length with a shared prefix, and keys that are prefixes of others, are where a
// search by length and bytes could go wrong.
std::string randomKey(std::mt19937& random) {
    // Several keys differ late or only in length: "abcdefgh" and "abcdefgi" part at the last byte,
    // and "a", "ab" and "abc" are prefixes of one another. The zeros at the end give keys of 27
    // and 28 characters, one for each side of the inline limit, and two of the 28 differ only in
    // their last digit.
    static const std::vector<std::string> keys = {
        "", "a", "b", "ab", "ba", "abc", "kCGWindowName", "kCGWindowLayer", "kCGWindowAlpha",
        "kCGWindowNumber", "kCGWindowBounds", "kCGWindowOwnerPID", "kCGWindowOwnerName", "abcdefgh",
        "abcdefgi", "X", "Width", "Height",
        // Either side of the keys' inline limit.
        "kCGWindowSharingState000000", "kCGWindowSharingState0000000", "kCGWindowSharingState0000001",
        "kCGWindowSharingStateOfAVeryLongWindowListKey"};
    // One draw in four takes "key0" to "key40". These 41 extra keys let a map grow well beyond the
    // 22 fixed ones.
    if (std::uniform_int_distribution(0, 3)(random) == 0) {
        return "key" + std::to_string(std::uniform_int_distribution(0, 40)(random));
    }
    return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
}

// Random operations on small and large maps (either side of the switch from a linear to a binary
// search), checked after each against std::map.
TEST(FlatStringMapTest, BehavesAsStdMapUnderRandomOperations) {
    // A fixed seed repeats the same sequence on each run with the same standard library, so the
    // round and step in a failure message can be found again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        FlatStringMap<int> map;
        Reference reference;
        const int operations = std::uniform_int_distribution(1, 120)(random);
        for (int step = 0; step < operations; ++step) {
            const std::string key = randomKey(random);
            const int value = std::uniform_int_distribution(0, 999)(random);
            switch (std::uniform_int_distribution(0, 4)(random)) {
            case 0: {
                // An existing key keeps its old value, so the position is compared with the
                // model's entry and not with the value just passed in.
                const auto [position, inserted] = map.emplace(key, value);
                const auto [expectedPosition, expectedInserted] = reference.emplace(key, value);
                EXPECT_EQ(inserted, expectedInserted);
                EXPECT_EQ(position->second, expectedPosition->second);
                break;
            }
            case 1: {
                // In contrast to emplace, the new value must be stored whether or not the key was
                // there.
                const auto [position, inserted] = map.insert_or_assign(key, value);
                EXPECT_EQ(inserted, reference.insert_or_assign(key, value).second);
                EXPECT_EQ(position->second, value);
                break;
            }
            case 2:
                // An absent key starts from 0 in both maps: adding 5 inserts an entry of 5, while
                // an entry of 3 becomes 8.
                map[key] += value;
                reference[key] += value;
                break;
            case 3:
                // Compares the number of erased entries, which is 0 for an absent key.
                EXPECT_EQ(map.erase(key), reference.erase(key));
                break;
            default: {
                const auto found = map.find(key);
                const auto expected = reference.find(key);
                // Has to stop the test on a mismatch, because the next lines read through the
                // found position, which must not be the end.
                ASSERT_EQ(found == map.end(), expected == reference.end()) << key;
                if (expected != reference.end()) {
                    EXPECT_EQ(found->second, expected->second);
                }
                // Several keys at once find what each finds alone.
                static constexpr std::array<std::string_view, 9> several = {"",
                                                                            "ab",
                                                                            "abcdefgi",
                                                                            "kCGWindowAlpha",
                                                                            "kCGWindowOwnerPID",
                                                                            "kCGWindowOwnerName",
                                                                            "Height",
                                                                            "kCGWindowSharingState000000",
                                                                            "kCGWindowSharingState0000001"};
                // The keys are not given in sorted order: "Height" follows longer names and also
                // stands after keys that come later by bytes. Results are matched to requests by
                // index.
                const auto each = map.findEach(several);
                for (std::size_t index = 0; index < several.size(); ++index) {
                    const auto alone = map.find(several[index]);
                    // Compares addresses and not values: the result must point at the value inside
                    // the map itself, or be null where the key is absent.
                    EXPECT_EQ(each[index], alone == map.end() ? nullptr : &alone->second) << several[index];
                }
            }
            }
            // Runs after lookups too, which shows that they leave the contents unchanged.
            ASSERT_EQ(entriesOf(map), entriesOf(reference)) << "round " << round << " step " << step;
        }
    }
}

// Keys of every length (the empty key holds no block) read back by lookup and as null-terminated
// strings from copies and moves of the map; a copy shares its keys' bytes with the original.
TEST(FlatStringMapTest, KeysSurviveCopiesAndMovesAndCopiesShareThem) {
    const std::string shortKey = "k";
    const std::string longKey(40, 'k');
    const std::vector<std::pair<std::string, int>> expected = {{"", 3}, {shortKey, 1}, {longKey, 2}};

    // Listed out of order on purpose; the expected entries begin with the empty key.
    FlatStringMap<int> original{{shortKey, 1}, {longKey, 2}, {"", 3}};
    FlatStringMap<int> copied = original;
    FlatStringMap<int> moved = std::move(copied);
    // Assigns to a map that has just been moved from, which must make it fully usable again. The
    // map named moved gives up its contents two lines later and is therefore left out of the
    // checks below.
    copied = moved;
    FlatStringMap<int> assigned;
    assigned = std::move(moved);
    for (const FlatStringMap<int>* map : {&original, &copied, &assigned}) {
        EXPECT_EQ(entriesOf(*map), expected);
        for (const auto& [key, value] : expected) {
            const auto found = map->find(key);
            ASSERT_NE(found, map->end()) << key.size();
            EXPECT_EQ(found->second, value);
            // Built from the bare pointer, so the string ends at the first NUL. A missing
            // terminator or a cut key would show as a different text, for inline and long keys
            // alike.
            EXPECT_EQ(std::string(found->first.c_str()), key);
        }
    }
    // The 40-character key has passed through a copy, a move and a copy assignment, and still is
    // the same object as in the original.
    EXPECT_TRUE(copied.find(longKey)->first.isSameObject(original.find(longKey)->first));
}

TEST(FlatStringMapTest, ConstructionKeepsTheFirstOfAListAndTheLastOfAVector) {
    const FlatStringMap<int> listed{{"b", 1}, {"a", 2}, {"b", 3}};
    // The model is built from the same list, and std::map ignores a later duplicate, so "b" stays
    // 1.
    EXPECT_EQ(entriesOf(listed), (entriesOf(Reference{{"b", 1}, {"a", 2}, {"b", 3}})));

    const FlatStringMap<int> gathered(
        std::vector<std::pair<std::string, int>>{{"c", 1}, {"a", 2}, {"c", 3}, {"b", 4}, {"a", 5}});
    // In a vector the later entry wins: "c" goes from 1 to 3 and "a" from 2 to 5, and the result
    // comes out sorted.
    EXPECT_EQ(entriesOf(gathered), (std::vector<std::pair<std::string, int>>{{"a", 5}, {"b", 4}, {"c", 3}}));
}

TEST(FlatStringMapTest, EqualMapsHaveEqualEntries) {
    const FlatStringMap<int> map{{"a", 1}, {"b", 2}};
    // The order of the list does not matter to equality, since both maps hold their entries
    // sorted. The two lines below differ in one value and in the number of entries.
    EXPECT_EQ(map, (FlatStringMap<int>{{"b", 2}, {"a", 1}}));
    EXPECT_FALSE(map == (FlatStringMap<int>{{"a", 1}, {"b", 3}}));
    EXPECT_FALSE(map == (FlatStringMap<int>{{"a", 1}}));
}

} // namespace
} // namespace wendlo
