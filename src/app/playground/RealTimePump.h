#pragma once

#include "platform/simulated/SimulatedRunLoop.h"

#include <QTimer>
#include <functional>
#include <memory>

namespace wendlo {

// Moves the simulated run loop's virtual time along with the wall clock, so that timers, retries and
// captures fire when a person expects them. Every `tickInterval` (and whenever `catchUp` is called,
// before input is fed to the desktop) the loop is advanced by the real time elapsed since the last
// step, and `afterStep` runs. A step longer than `longestStep` (the process was stopped, the machine
// slept) moves virtual time by `longestStep` only: the rest is dropped rather than replayed as a burst
// of every repeating timer's firings.
//
// Test seam: the time source is injected (seconds on any monotonic scale) and `catchUp` is public, so
// a test moves its own clock and steps the pump without waiting.
class RealTimePump {
public:
    using TimeSource = std::function<double()>;
    static constexpr int tickInterval = 4; // milliseconds
    static constexpr double longestStep = 0.25;

    RealTimePump(std::shared_ptr<SimulatedRunLoop> runLoop, TimeSource timeSource = steadyTimeSource());
    RealTimePump(const RealTimePump&) = delete;
    RealTimePump& operator=(const RealTimePump&) = delete;

    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }
    void catchUp();
    void setAfterStep(std::function<void()> afterStep) { afterStep_ = std::move(afterStep); }

    static TimeSource steadyTimeSource();

private:
    std::shared_ptr<SimulatedRunLoop> runLoop_;
    TimeSource timeSource_;
    double lastTime_;
    QTimer timer_;
    std::function<void()> afterStep_;
};

} // namespace wendlo
