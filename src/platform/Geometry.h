#pragma once

#include <algorithm>
#include <cmath>

namespace wendlo {

// Points, sizes and rectangles in points, double precision, in global display coordinates with the
// origin at the top-left corner of the primary display.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    static Rect make(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

    // Width and height are never negative, whichever way the size was stored.
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double maxX() const { return minX() + width(); }
    double maxY() const { return minY() + height(); }
    double midX() const { return minX() + width() / 2; }
    double midY() const { return minY() + height() / 2; }
    bool contains(Point point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }
    // The part both cover; of no width or height (at the nearest corner) where they do not meet.
    Rect intersected(const Rect& other) const {
        const double left = std::max(minX(), other.minX());
        const double top = std::max(minY(), other.minY());
        const double right = std::min(maxX(), other.maxX());
        const double bottom = std::min(maxY(), other.maxY());
        return make(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace wendlo
