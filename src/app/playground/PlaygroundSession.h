#pragma once

#include "app/WendloApplicationDelegate.h"
#include "app/playground/PlaygroundOverlay.h"
#include "app/playground/PlaygroundWindow.h"
#include "app/playground/RealTimePump.h"
#include "app/shell/MenuActions.h"
#include "app/shell/MenuBarExtra.h"
#include "app/simulation/SimulatedPlatform.h"

#include <memory>
#include <optional>

namespace wendlo {

// The whole application over a simulated desktop, on real time: the engine wired by the delegate
// (with its overlay, settings and welcome windows), the menu-bar extra, the playground window lending the
// desktop the person's keyboard and mouse, and the pump moving virtual time with the wall clock. Needs a
// QApplication.
class PlaygroundSession {
public:
    struct Options {
        NativeScanCodes scanCodes = NativeScanCodes::unknown;
        RealTimePump::TimeSource timeSource = RealTimePump::steadyTimeSource();
        // Installs a standard-error sink on the simulated clock for the session's life; none keeps
        // the sink already installed.
        std::optional<LogLevel> standardErrorLevel;
        // The overlay's changes written to standard error too.
        bool printOverlay = false;
    };

    PlaygroundSession(const Scenario& scenario, Options options);
    ~PlaygroundSession();
    PlaygroundSession(const PlaygroundSession&) = delete;
    PlaygroundSession& operator=(const PlaygroundSession&) = delete;

    // Finishes launching, starts the pump and shows the window.
    void launch();
    // Stops the pump and tells the engine the application terminates.
    void terminate();

    SimulatedPlatform& platform() { return platform_; }
    WendloApplicationDelegate& delegate() { return *delegate_; }
    PlaygroundWindow& window() { return *window_; }
    RealTimePump& pump() { return pump_; }
    PlaygroundOverlay& overlay() { return overlay_; }

private:
    void afterStep();

    SimulatedPlatform platform_;
    std::unique_ptr<ScopedLogSink> logScope_;
    PlaygroundOverlay overlay_;
    std::shared_ptr<WendloApplicationDelegate> delegate_;
    std::optional<NotificationObservationToken> didBecomeActiveObserver_;
    RealTimePump pump_;
    std::unique_ptr<PlaygroundWindow> window_;
    std::unique_ptr<MenuBarExtra> menuBarExtra_;
    bool printOverlay_;
    bool launched_ = false;
};

} // namespace wendlo
