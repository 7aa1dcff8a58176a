#pragma once

#include "app/PlatformServices.h"
#include "app/shell/CommandLine.h"
#include "app/shell/DesktopGesture.h"
#include "platform/Observable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wendlo {

class WendloApplicationDelegate;

// A desktop the program can run on: its platform's complete set of services (its builder's) and
// whatever must live as long as they.
struct DesktopPlatform {
    PlatformServices services;
    std::shared_ptr<void> keepAlive;
    // Puts the main run loop in its event-tracking mode (an open menu) and back.
    std::function<void(bool tracking)> setEventTracking;
    // Ties the desktop to the engine once the delegate exists, before it finishes launching (the X11
    // key grabs follow the preferences); the subscription lives as long as the delegate.
    std::function<Subscription(const WendloApplicationDelegate& delegate)> attachEngine;
    // Where the desktop keeps the keys to itself (a Wayland compositor): performs a gesture that
    // `wendlo --gesture` handed over. None: the program takes its keys itself, and a handed-over
    // gesture is logged and ignored.
    std::function<void(DesktopGesture gesture, const WendloApplicationDelegate& delegate)> performGesture;
};

// Opens the desktop; nothing (after saying why on standard error) when it cannot be reached. A set
// that lacks a service is a start-up error naming it.
using DesktopPlatformOpener = std::function<std::optional<DesktopPlatform>()>;

// The running application: one instance per session (a second hands "reopen" to the first), the
// engine wired by the delegate on the given desktop with the Qt overlay, the menu-bar extra with its
// menu, the settings window, the welcome window when a permission is missing, the preferences in
// their file, the journal (or standard error) for the log, and a clean quit. Needs a QApplication.
// Answers the process's exit status.
int runWendloApp(const CommandLine& commandLine, const DesktopPlatformOpener& openDesktop);

// Where the log goes for the real program: the systemd journal when there is one, standard error
// otherwise; debug lines too when `verbose`.
void installApplicationLogSink(bool verbose, Clock clock);

} // namespace wendlo
