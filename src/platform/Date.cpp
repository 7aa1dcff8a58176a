#include "platform/Date.h"

#include <chrono>

namespace wendlo {

namespace {

constexpr double secondsFromUnixEpochToReferenceDate = 978307200;

} // namespace

Date systemWallClock() {
    const std::chrono::duration<double> sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromSecondsSinceReferenceDate(sinceEpoch.count() - secondsFromUnixEpochToReferenceDate);
}

} // namespace wendlo
