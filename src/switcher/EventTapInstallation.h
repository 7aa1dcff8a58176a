#pragma once

#include "platform/EventTap.h"
#include "platform/Logging.h"
#include "platform/RunLoop.h"

#include <memory>
#include <optional>

namespace wendlo {

// The keyboard tap of the whole login session, on the main run loop. A tap is made, put on the run
// loop and enabled together, or not at all: a refused tap or run-loop source is logged and leaves
// nothing behind, so that installing can simply be tried again. Destroying the installation with its
// tap still installed tears the tap down quietly, so that the system never calls back into a callback
// target that is gone. Main thread only.
class EventTapInstallation {
public:
    EventTapInstallation(std::shared_ptr<EventTapSystem> eventTaps, std::shared_ptr<RunLoop> mainRunLoop);
    ~EventTapInstallation();
    EventTapInstallation(const EventTapInstallation&) = delete;
    EventTapInstallation& operator=(const EventTapInstallation&) = delete;

    // True when a tap is installed afterwards; when one already was, that one stays and `callback` is
    // not used. Fails without Accessibility trust.
    bool install(EventTapCallback callback, void* userInfo);
    // Disables the tap, takes it off the run loop and invalidates it; nothing when there is none.
    void remove();
    // The system disabled the installed tap (its callback overran, or user input did): turns it back
    // on and logs it. Nothing when no tap is installed.
    void reEnableAfterDisable(EventType type);

    const std::optional<EventTapHandle>& tap() const { return tap_; }
    bool isInstalled() const { return tap_.has_value(); }

private:
    std::shared_ptr<EventTapSystem> eventTaps_;
    std::shared_ptr<RunLoop> mainRunLoop_;
    Logger log_{LogCategory::shortcutInterception};
    std::optional<EventTapHandle> tap_;
    std::shared_ptr<RunLoopSource> runLoopSource_;
};

} // namespace wendlo
