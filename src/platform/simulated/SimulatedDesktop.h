#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/CoreFoundationString.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Observable.h"
#include "platform/Workspace.h"
#include "platform/simulated/SimulatedFileSystem.h"
#include "platform/simulated/SimulatedRunLoop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace wendlo {

// One application of the simulated login session, with the faults it can be made to show.
struct SimulatedApplication {
    ProcessIdentifier processIdentifier = 0;
    std::optional<std::string> localizedName;
    std::string bundleIdentifier;
    std::string bundlePath;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    ImageReference icon;
    bool isHidden = false;

    // Faults. An application that does not answer fails every Accessibility call with
    // `cannotComplete`, and only after the element's messaging timeout has passed on the clock.
    bool respondsToAccessibility = true;
    bool exposesWindowsToAccessibility = true; // "AXWindows" can be read
    bool acceptsAccessibilityObservers = true;
    std::set<std::string> refusedAccessibilityNotifications;
    bool elementsReportTheirProcess = true; // AXUIElementGetPid works on its elements
    bool canBeActivated = true;
    bool canBeLaunched = true; // false: opening its installed bundle fails
};

// One window, as the window server and the Accessibility API see it.
struct SimulatedWindow {
    WindowIdentifier windowIdentifier = 0;
    ProcessIdentifier owningProcessIdentifier = 0;
    // The window server's name of the window; its window-list entries and Accessibility answers share
    // this string rather than copying it at every read.
    CFString title;
    Rect bounds;
    std::int64_t layer = 0; // 0 for ordinary windows; menu bar, Dock, panels and tooltips sit higher
    double alpha = 1.0;
    bool isMinimized = false;
    bool isDesktopElement = false;
    // False for a window that takes no keyboard input (a clock face): it comes to the front but never
    // gets the focus.
    bool acceptsInput = true;
    // The colour (0xRRGGBB) the window's content is painted in; one derived from the title when absent.
    std::optional<std::uint32_t> contentColour;

    // The Accessibility side. A window that is not accessible is in the window list only.
    bool isAccessible = true;
    std::string subrole = "AXStandardWindow";
    std::optional<Rect> accessibilityFrame;     // when it differs from `bounds`
    std::optional<CFString> accessibilityTitle; // when it differs from `title`
    std::uint32_t elementNumber = 0;            // assigned by the desktop when 0

    Rect frameForAccessibility() const { return accessibilityFrame.value_or(bounds); }
    const CFString& titleForAccessibility() const { return accessibilityTitle ? *accessibilityTitle : title; }
};

// One display. The first screen is the primary one; frames are in global coordinates with the origin
// at the top-left corner of the primary display.
struct SimulatedScreen {
    Rect frame;
    Rect visibleFrame; // without the menu bar and the Dock
    double backingScaleFactor = 2.0;
};

// A change of the simulated world, told to the platform stand-ins that report such changes (the
// workspace's notifications, the Accessibility observers).
struct DesktopChange {
    enum class Kind {
        applicationLaunched,
        applicationActivated,
        applicationTerminated,
        focusedWindowChanged,
        windowCreated,
        windowDestroyed,
        windowMinimized,
        windowDeminimized,
    };
    Kind kind;
    ProcessIdentifier processIdentifier = 0;
    std::optional<WindowIdentifier> windowIdentifier;
    std::uint32_t elementNumber = 0; // the window's Accessibility element, for window changes
};

// One coherent in-memory model of a macOS login session: applications, windows in front-to-back
// order, focus, permission grants and the clock. Every simulated platform interface reads and changes
// this model, so that what one interface does is seen through all the others. User actions (a click on
// a window, quitting an application) and system effects (a window raised through Accessibility) both
// go through the operations below, which keep the model consistent and report each change.
// Where `addWindow` puts a window in the front-to-back order: in front, as a new window opens, or
// behind all others, to lay out a desktop front to back.
enum class WindowPlacement { inFront, behindAll };
// Whether a launched application becomes frontmost, as one the user starts does.
enum class LaunchActivation { activates, staysInBackground };

class SimulatedDesktop {
public:
    explicit SimulatedDesktop(
        std::shared_ptr<SimulatedRunLoop> runLoop = std::make_shared<SimulatedRunLoop>());

    SimulatedRunLoop& runLoop() { return *runLoop_; }
    const std::shared_ptr<SimulatedRunLoop>& sharedRunLoop() const { return runLoop_; }

    // The program's own process.
    ProcessIdentifier currentProcessIdentifier() const { return currentProcessIdentifier_; }
    void setCurrentProcessIdentifier(ProcessIdentifier processIdentifier) {
        currentProcessIdentifier_ = processIdentifier;
    }

    // Permission grants of the program's process.
    bool isAccessibilityTrusted() const { return accessibilityTrusted_; }
    void setAccessibilityTrusted(bool trusted) { accessibilityTrusted_ = trusted; }
    bool isScreenRecordingGranted() const { return screenRecordingGranted_; }
    void setScreenRecordingGranted(bool granted) { screenRecordingGranted_ = granted; }

    // The system's permission prompts shown to the program, in order (the Accessibility trust prompt,
    // the screen-recording request); the user answers them by changing the grants above.
    enum class PermissionPrompt { accessibilityTrust, screenRecording };
    void showPermissionPrompt(PermissionPrompt prompt) { permissionPrompts_.push_back(prompt); }
    const std::vector<PermissionPrompt>& permissionPrompts() const { return permissionPrompts_; }
    // URLs the program opened through the workspace, in order.
    void openURL(std::string url) { openedURLs_.push_back(std::move(url)); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // Screens and the pointer.
    const std::vector<SimulatedScreen>& screens() const { return screens_; }
    void setScreens(std::vector<SimulatedScreen> screens) { screens_ = std::move(screens); }
    Point pointerLocation() const { return pointerLocation_; }
    void setPointerLocation(Point location) { pointerLocation_ = location; }

    // Applications. Adding one that is already running replaces its description.
    void addApplication(SimulatedApplication application);
    SimulatedApplication* application(ProcessIdentifier processIdentifier);
    const SimulatedApplication* application(ProcessIdentifier processIdentifier) const;
    const std::vector<SimulatedApplication>& applications() const { return applications_; }
    // The last description of a process that has quit, for those reporting its termination.
    const SimulatedApplication* terminatedApplication(ProcessIdentifier processIdentifier) const;

    // Windows, front to back across all applications.
    // Adds a window in front of all others (or behind, for set-up); assigns an element number.
    SimulatedWindow& addWindow(SimulatedWindow window, WindowPlacement placement = WindowPlacement::inFront);
    SimulatedWindow* window(WindowIdentifier windowIdentifier);
    const SimulatedWindow* window(WindowIdentifier windowIdentifier) const;
    const SimulatedWindow* windowWithElement(ProcessIdentifier processIdentifier,
                                             std::uint32_t elementNumber) const;
    SimulatedWindow* windowWithElement(ProcessIdentifier processIdentifier, std::uint32_t elementNumber);
    // Every window, front to back.
    std::vector<const SimulatedWindow*> windowsInOrder() const;
    // The process's windows, front to back.
    std::vector<const SimulatedWindow*> windowsOf(ProcessIdentifier processIdentifier) const;
    WindowIdentifier nextWindowIdentifier() const;

    // Focus.
    std::optional<ProcessIdentifier> frontmostProcessIdentifier() const {
        return frontmostProcessIdentifier_;
    }
    // The frontmost application's key window: its frontmost window that is not minimised.
    std::optional<WindowIdentifier> focusedWindowIdentifier() const;
    std::optional<WindowIdentifier> focusedWindowOf(ProcessIdentifier processIdentifier) const;

    // What happens in the world. Each reports its changes to the observers, in the order they happen.
    void launchApplication(SimulatedApplication application,
                           LaunchActivation activation = LaunchActivation::activates);
    void terminateApplication(ProcessIdentifier processIdentifier);
    bool activateApplication(ProcessIdentifier processIdentifier);
    // The user clicks the window: it comes out of the Dock if needed, comes to the front, and its
    // application becomes frontmost.
    void focusWindow(WindowIdentifier windowIdentifier);
    // The window moves in front of its application's other windows (AXRaise); focus moves to it when
    // its application is frontmost.
    void raiseWindow(WindowIdentifier windowIdentifier);
    void minimizeWindow(WindowIdentifier windowIdentifier);
    void deminimizeWindow(WindowIdentifier windowIdentifier);
    SimulatedWindow& openWindow(SimulatedWindow window);
    void closeWindow(WindowIdentifier windowIdentifier);

    [[nodiscard]] Subscription observeChanges(std::function<void(const DesktopChange&)> observer) {
        return changeObservers_.add(std::move(observer));
    }

    // The disk, with the installed application bundles.
    SimulatedFileSystem& fileSystem() { return fileSystem_; }
    const SimulatedFileSystem& fileSystem() const { return fileSystem_; }
    // Puts an application bundle on the disk at `application.bundlePath` (its folder is created) and
    // remembers the process that opening it starts; a process identifier of 0 is chosen at launch.
    void installApplication(SimulatedApplication application);
    // What opening the bundle at `bundlePath` starts; null when no bundle is installed there or its
    // folder was removed from the disk.
    const SimulatedApplication* installedApplication(const std::string& bundlePath) const;
    // A process identifier no running or terminated application uses.
    ProcessIdentifier nextProcessIdentifier() const;

    // The alert sound (NSBeep).
    void beep() { ++beepCount_; }
    int beepCount() const { return beepCount_; }

private:
    void report(DesktopChange change) { changeObservers_.notify(change); }
    void moveToFront(WindowIdentifier windowIdentifier);
    void reportFocusIfChanged(std::optional<WindowIdentifier> previous);
    DesktopChange windowChange(DesktopChange::Kind kind, const SimulatedWindow& window) const;
    const std::vector<std::size_t>& windowPositionsOf(ProcessIdentifier processIdentifier) const;
    void windowListChanged() { windowPositionsByProcessAreCurrent_ = false; }

    std::shared_ptr<SimulatedRunLoop> runLoop_;
    ProcessIdentifier currentProcessIdentifier_ = 1;
    bool accessibilityTrusted_ = true;
    bool screenRecordingGranted_ = false;
    std::vector<PermissionPrompt> permissionPrompts_;
    std::vector<std::string> openedURLs_;
    std::vector<SimulatedScreen> screens_{{Rect::make(0, 0, 1512, 982), Rect::make(0, 37, 1512, 945), 2.0}};
    Point pointerLocation_{756, 491};
    std::vector<SimulatedApplication> applications_;
    std::vector<SimulatedApplication> terminatedApplications_;
    std::vector<SimulatedWindow> windows_; // front to back; a window's owner never changes
    SimulatedFileSystem fileSystem_;
    std::map<std::string, SimulatedApplication> installedApplications_; // by bundle path
    std::optional<ProcessIdentifier> frontmostProcessIdentifier_;
    std::uint32_t nextElementNumber_ = 1000;
    int beepCount_ = 0;
    // Where lookups last found each window and application. An entry is trusted only after checking
    // the element it points at, and the whole map is rebuilt when one is found stale, so the model
    // needs no bookkeeping when it changes.
    mutable std::unordered_map<std::uint64_t, std::size_t> windowPositionByElement_;
    mutable std::unordered_map<ProcessIdentifier, std::size_t> applicationPositionByProcess_;
    // Where the last lookup found an item, tried first (and trusted after the same check).
    mutable std::size_t lastWindowPosition_ = std::size_t(-1);
    mutable std::size_t lastApplicationPosition_ = std::size_t(-1);
    // The process whose windows were last listed, and the rank in that list of the window expected
    // to be looked up next.
    struct WindowCursor {
        ProcessIdentifier processIdentifier = 0;
        std::size_t next = 0;
    };
    mutable WindowCursor windowCursor_;
    // The positions in `windows_` of each process's windows, front to back, so that reading one
    // application's windows does not scan every window. Rebuilt on first use after any window is
    // added, closed or reordered (each of which calls `windowListChanged`).
    mutable std::unordered_map<ProcessIdentifier, std::vector<std::size_t>> windowPositionsByProcess_;
    mutable bool windowPositionsByProcessAreCurrent_ = false;
    ObserverList<const DesktopChange&> changeObservers_;
};

} // namespace wendlo
