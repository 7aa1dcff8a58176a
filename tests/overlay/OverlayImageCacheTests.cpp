#include "overlay/OverlayTestSupport.h"
#include "overlay/views/OverlayImageCache.h"
#include "support/QtTestApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wendlo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Previews are scaled once per source image: a listing cleared at a dismissal and the same image
// listed again at the next presentation find the scaled copy; a new image, or a source that is gone,
// is scaled anew.
struct ImageCacheFixture : ::testing::Test {
    const bool applicationReady = (testing::qtTestApplication(), true);
    OverlayImageCache cache{nullptr};
    const QSizeF area{200, 120};

    OverlayImageCache::ThumbnailChanges prepare(const ThumbnailsByWindowIdentifier& thumbnails) {
        return cache.prepareThumbnails(thumbnails, area, 1.0);
    }
};

TEST_F(ImageCacheFixture, AScaledPreviewOutlivesItsListingWhileItsSourceLives) {
    ImageReference first = testing::solidImage({400, 240}, 200, 10, 10);
    ImageReference second = testing::solidImage({400, 240}, 10, 200, 10);
    EXPECT_TRUE(prepare({{1, first}, {2, second}}).everyWindow);
    const qint64 scaledFirst = cache.thumbnail(1)->cacheKey();
    EXPECT_EQ(cache.thumbnail(1)->size(), QSize(200, 120));

    // Dismissed: nothing listed, nothing shown.
    EXPECT_THAT(prepare({}).windows, UnorderedElementsAre(1u, 2u));
    EXPECT_EQ(cache.thumbnail(1), nullptr);

    // Presented again with the same image for window 1: the scaled copy is reused.
    EXPECT_THAT(prepare({{1, first}}).windows, ElementsAre(1u));
    ASSERT_NE(cache.thumbnail(1), nullptr);
    EXPECT_EQ(cache.thumbnail(1)->cacheKey(), scaledFirst);
    EXPECT_EQ(cache.thumbnail(2), nullptr);

    // A new capture of window 1 replaces it; the same listing again changes nothing.
    ImageReference newer = testing::solidImage({400, 240}, 200, 10, 10);
    EXPECT_THAT(prepare({{1, newer}}).windows, ElementsAre(1u));
    EXPECT_NE(cache.thumbnail(1)->cacheKey(), scaledFirst);
    EXPECT_THAT(prepare({{1, newer}}).windows, IsEmpty());

    // Once nothing else holds the old source, its scaled copy cannot be found by a new image either.
    prepare({});
    first.reset();
    second.reset();
    ImageReference again = testing::solidImage({400, 240}, 10, 200, 10);
    prepare({{2, again}});
    ASSERT_NE(cache.thumbnail(2), nullptr);
    EXPECT_EQ(cache.thumbnail(2)->pixelColor(100, 60), QColor(10, 200, 10));
}

TEST_F(ImageCacheFixture, PreviewCornersAreCutToTheCardsRadius) {
    prepare({{1, testing::solidImage({400, 240}, 200, 10, 10)}});
    const QImage& scaled = *cache.thumbnail(1);
    EXPECT_EQ(scaled.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(scaled.pixelColor(199, 119).alpha(), 0);
    EXPECT_EQ(scaled.pixelColor(100, 0).alpha(), 255);
    EXPECT_EQ(scaled.pixelColor(100, 60), QColor(200, 10, 10));
}

} // namespace
} // namespace wendlo
