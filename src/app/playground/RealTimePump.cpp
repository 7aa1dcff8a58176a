/*
 * Turns readings of an injected clock into steps of the simulated run loop: a repeating timer
 * calls catchUp, which advances the loop by the time since the last reading, runs it until idle
 * and then calls the optional hook.
 */
#include "app/playground/RealTimePump.h"

#include <algorithm>
#include <chrono>

namespace wendlo {

RealTimePump::RealTimePump(std::shared_ptr<SimulatedRunLoop> runLoop, TimeSource timeSource)
    : runLoop_(std::move(runLoop)), timeSource_(std::move(timeSource)), lastTime_(timeSource_()) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(tickInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { catchUp(); });
}

void RealTimePump::start() {
    // Time spent before the start (loading, building windows) is not virtual time's to replay.
    lastTime_ = timeSource_();
    timer_.start();
}

void RealTimePump::stop() {
    timer_.stop();
}

void RealTimePump::catchUp() {
    const double now = timeSource_();
    // A clock that stepped back gives 0, and a 3 s gap gives 0.25.
    const double elapsed = std::clamp(now - lastTime_, 0.0, longestStep);
    // Storing the full reading is what drops the time beyond longestStep; a reading of 9.5 after
    // 10.0 keeps 10.0, so no interval counts twice.
    lastTime_ = std::max(now, lastTime_);
    runLoop_->advance(elapsed);
    runLoop_->runUntilIdle();
    if (afterStep_) {
        afterStep_();
    }
}

RealTimePump::TimeSource RealTimePump::steadyTimeSource() {
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

} // namespace wendlo
