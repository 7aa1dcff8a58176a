#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/Expected.h"
#include "platform/Image.h"
#include "platform/NotificationCenter.h"
#include "platform/URL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// How an application appears: in the Dock (regular), without a Dock icon (accessory), or not at all.
enum class ActivationPolicy : std::int32_t { regular = 0, accessory = 1, prohibited = 2 };

// A snapshot of one running application (NSRunningApplication), handed across the boundary by value.
struct RunningApplication {
    ProcessIdentifier processIdentifier = 0;
    std::optional<std::string> localizedName; // may be absent or empty
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    ImageReference icon;
};

namespace WorkspaceNotification {
inline constexpr std::string_view didActivateApplication = "NSWorkspaceDidActivateApplicationNotification";
inline constexpr std::string_view didLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr std::string_view didTerminateApplication = "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr std::string_view willSleep = "NSWorkspaceWillSleepNotification";
inline constexpr std::string_view screensDidSleep = "NSWorkspaceScreensDidSleepNotification";
inline constexpr std::string_view sessionDidResignActive = "NSWorkspaceSessionDidResignActiveNotification";
// The user-info key under which the three application notifications carry a `RunningApplication`.
inline constexpr std::string_view applicationKey = "NSWorkspaceApplicationKey";
} // namespace WorkspaceNotification

// The distributed notification posted when the screen locks.
inline constexpr std::string_view screenIsLockedNotification = "com.apple.screenIsLocked";

// NSWorkspace and NSRunningApplication as far as the program uses them.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::vector<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // runningApplicationWithProcessIdentifier: nothing when no such process runs.
    virtual std::optional<RunningApplication>
    runningApplication(ProcessIdentifier processIdentifier) const = 0;
    // activateWithOptions: with the options' bit mask; false when the application could not be activated.
    virtual bool activateApplication(ProcessIdentifier processIdentifier, std::uint32_t options) = 0;

    // The workspace's own notification centre (launch, activation, termination, sleep).
    virtual NotificationCenter& notificationCenter() = 0;

    // Opens the application bundle at `applicationPath` with a default configuration, launching it or
    // bringing it forward when it runs. The completion runs on the main queue with the outcome, a
    // failure carrying the error's description.
    virtual void openApplication(const std::string& applicationPath,
                                 std::function<void(Expected<void> opened)> completion) = 0;

    // openURL: hands the URL to the application that handles its scheme (a System Settings pane, the
    // mail composer). True when one took it; a platform that opens no URLs answers false.
    virtual bool openURL(const URL& url) {
        static_cast<void>(url);
        return false;
    }
    // The same, for when it matters whether the handler then managed to open it (a mail program for
    // a mailto: link): `completion` runs on the main queue with the outcome. By default, with whether
    // a handler took it.
    virtual void openURLReportingOutcome(const URL& url, std::function<void(bool opened)> completion) {
        completion(openURL(url));
    }

    // The icon the Finder shows for the file or bundle at `path`.
    virtual ImageReference iconForFile(const std::string& path) const = 0;

    // The icon a window carries itself (an X11 client's _NET_WM_ICON), for drawing `pixelSide` pixels
    // wide; null where it carries none, as a Mac window never does (it shows its application's).
    virtual ImageReference windowIcon(WindowIdentifier windowIdentifier, int pixelSide) const {
        static_cast<void>(windowIdentifier);
        static_cast<void>(pixelSide);
        return nullptr;
    }
};

} // namespace wendlo
