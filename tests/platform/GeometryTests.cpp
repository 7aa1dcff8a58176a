#include "platform/Geometry.h"

#include <gtest/gtest.h>

namespace wendlo {
namespace {

// The part of a panel on a screen: what both panels (Qt's, the Wayland layer surface) cut themselves to.
TEST(GeometryTests, theIntersectionIsWhatBothCoverAndEmptyWhereTheyDoNotMeet) {
    const Rect screen = Rect::make(0, 0, 1280, 720);
    const struct {
        const char* name;
        Rect panel;
        Rect expected;
    } rows[] = {
        {"inside", Rect::make(100, 100, 400, 200), Rect::make(100, 100, 400, 200)},
        {"taller than the screen", Rect::make(100, -50, 400, 900), Rect::make(100, 0, 400, 720)},
        {"past the right edge", Rect::make(1200, 10, 200, 20), Rect::make(1200, 10, 80, 20)},
        {"off the screen", Rect::make(1400, 10, 200, 20), Rect::make(1400, 10, 0, 20)},
        {"stored with a negative size", Rect{{500, 300}, {-400, -200}}, Rect::make(100, 100, 400, 200)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.panel.intersected(screen), row.expected);
        EXPECT_EQ(screen.intersected(row.panel), row.expected);
    }
}

} // namespace
} // namespace wendlo
