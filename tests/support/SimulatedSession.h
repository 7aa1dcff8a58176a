#pragma once

#include "platform/InMemoryNotificationCenter.h"
#include "platform/Logging.h"
#include "platform/Task.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedAlertSound.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/simulated/SimulatedFileManager.h"
#include "platform/simulated/SimulatedRunLoop.h"
#include "platform/simulated/SimulatedWorkspace.h"

#include <memory>

namespace wendlo::testing {

// The simulated login session that tests build on: a virtual-time run loop (also the one tasks resume
// on), the desktop model, the platform stand-ins over it, and a sink that records every log line.
// Everything is torn down with the fixture; nothing leaks into the next test.
struct SimulatedSession {
    SimulatedSession();
    ~SimulatedSession();
    SimulatedSession(const SimulatedSession&) = delete;
    SimulatedSession& operator=(const SimulatedSession&) = delete;

    std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>();
    std::shared_ptr<SimulatedDesktop> desktop = std::make_shared<SimulatedDesktop>(runLoop);
    std::shared_ptr<SimulatedAccessibility> accessibility = std::make_shared<SimulatedAccessibility>(desktop);
    std::shared_ptr<SimulatedWorkspace> workspace = std::make_shared<SimulatedWorkspace>(desktop);
    std::shared_ptr<SimulatedFileManager> fileManager = std::make_shared<SimulatedFileManager>(desktop);
    std::shared_ptr<SimulatedAlertSound> alertSound = std::make_shared<SimulatedAlertSound>(desktop);
    std::shared_ptr<InMemoryNotificationCenter> defaultCenter =
        std::make_shared<InMemoryNotificationCenter>();
    std::shared_ptr<InMemoryNotificationCenter> distributedCenter =
        std::make_shared<InMemoryNotificationCenter>();
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();

    Clock clock() const {
        return [loop = runLoop.get()] { return loop->now(); };
    }

private:
    ScopedLogSink logScope_{log};
};

} // namespace wendlo::testing
