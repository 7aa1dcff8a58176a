/*
 * Checks how long the cache hands out a window's image and which entries a lookup or a store
 * removes. Time comes from a simulated run loop that the tests move forward by hand, so an age of
 * exactly three seconds can be tested without waiting.
 */
#include "overlay/WindowThumbnailCache.h"
#include "platform/simulated/SimulatedRunLoop.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

class WindowThumbnailCacheTest : public ::testing::Test {
protected:
    // Each call makes a new object and the tests compare pointers, so a hit has to return the very
    // image that was stored.
    static ImageReference image(const char* name) {
        return std::make_shared<const Image>(Image{name, {4, 3}, {}});
    }

    SimulatedRunLoop loop;
    // Declared after the loop, because it takes the loop's clock when it is made.
    WindowThumbnailCache cache{3.0, loop.clock()};
};

TEST_F(WindowThumbnailCacheTest, AnImageIsHandedOutForLessThanItsTimeToLive) {
    const ImageReference stored = image("a");
    cache.storeImage(stored, 7);
    EXPECT_EQ(cache.cachedImage(7), stored);
    EXPECT_EQ(cache.cachedImage(8), nullptr);
    loop.advance(2.5);
    EXPECT_EQ(cache.cachedImage(7), stored);
    loop.advance(0.5); // exactly 3 seconds old
    EXPECT_EQ(cache.cachedImage(7), nullptr);
    EXPECT_EQ(cache.entryCount(), 0u); // the expired entry went with the lookup
}

TEST_F(WindowThumbnailCacheTest, ALookupRemovesOnlyItsOwnExpiredEntry) {
    cache.storeImage(image("old"), 1);
    cache.storeImage(image("older"), 2);
    loop.advance(3.0);
    // Both entries have expired by now, but this lookup leaves the other one in place.
    EXPECT_EQ(cache.cachedImage(1), nullptr);
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_TRUE(cache.entries().contains(2));
}

TEST_F(WindowThumbnailCacheTest, StoringDropsEveryExpiredEntryAndReplacesTheWindowsOwn) {
    cache.storeImage(image("expiring"), 1);
    loop.advance(1.0);
    cache.storeImage(image("fresh"), 2);
    loop.advance(2.0); // entry 1 is 3 s old, entry 2 is 2 s old
    const ImageReference replacement = image("replacement");
    cache.storeImage(replacement, 2);
    EXPECT_FALSE(cache.entries().contains(1));
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_EQ(cache.cachedImage(2), replacement);
    // Dated from the first store at 1 s, the entry would now be 4.9 s old and gone.
    loop.advance(2.9); // the replacement is dated from when it was stored
    EXPECT_EQ(cache.cachedImage(2), replacement);
}

} // namespace
} // namespace wendlo
