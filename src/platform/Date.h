#pragma once

#include <compare>
#include <functional>

namespace wendlo {

// A point in wall-clock time, in seconds since 1 January 2001 00:00 UTC (the reference date of the
// platform's dates). Intervals between dates are plain seconds as double.
class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromSecondsSinceReferenceDate(double seconds) { return Date(seconds); }
    // Earlier than any date the program will meet; the timestamp of a window never seen focused.
    static constexpr Date distantPast() { return Date(-63113904000.0); }

    constexpr double secondsSinceReferenceDate() const { return seconds_; }
    constexpr double secondsSince(Date earlier) const { return seconds_ - earlier.seconds_; }
    constexpr Date addingSeconds(double seconds) const { return Date(seconds_ + seconds); }

    friend constexpr auto operator<=>(Date, Date) = default;

private:
    constexpr explicit Date(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

// The injected source of "now". Logic never reads the system time itself.
using Clock = std::function<Date()>;

// The system's wall clock, for the program's own clocks (what it injects), never for logic.
Date systemWallClock();

} // namespace wendlo
