#pragma once

#include "platform/RunLoop.h"
#include "platform/URL.h"
#include "platform/xdg/XdgApplicationBundles.h"

#include <functional>
#include <optional>
#include <string>

namespace wendlo {

// Opens the application of a bundle path (XdgApplicationBundles): `activateRunning` is asked first
// whether it runs already and was brought forward (given the bundle path); otherwise its entry's Exec
// runs detached (no shell; what it writes goes to the journal under its name, else nowhere). Nothing
// when it was opened; otherwise the message a person reads.
std::optional<std::string>
openApplicationBundle(XdgApplicationBundles& bundles, const std::string& applicationPath,
                      const std::function<bool(const std::string&)>& activateRunning);

// Through the freedesktop handler of the scheme, xdg-open (whatever Qt platform the program's
// windows use): true when it could be started. Its output goes nowhere.
bool openURLWithDesktopHandler(const URL& url);
// Done on the loop when xdg-open ends: opened when it exits with 0 (it exits non-zero when no
// application handles the scheme), not when it is missing or cannot start.
void openURLWithDesktopHandlerReportingOutcome(const URL& url, RunLoop& runLoop,
                                               std::function<void(bool opened)> completion);

} // namespace wendlo
