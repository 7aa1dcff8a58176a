#pragma once

#include "platform/Observable.h"
#include "platform/Task.h"
#include "switcher/SwitcherRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// The service protocols through which the subsystems talk. Each is implemented by one class, built
// once by the application delegate and shared (std::shared_ptr) by its holders; the only weak
// reference among them is a focus event source's observer. Every operation runs synchronously on the
// main thread, except `captureThumbnail`, whose task delivers on the main run loop.

// The window that has the keyboard focus: its element, and the process of the application it belongs
// to (elements are the platform's own and do not tell their process).
struct FocusedWindow {
    AccessibilityWindowElement element;
    ProcessIdentifier processIdentifier = 0;
};

// The window that has the keyboard focus now; nothing when no window of any application has it (the
// desktop, or an application that names no focused window).
using FocusedWindowProvider = std::function<std::optional<FocusedWindow>()>;

class WindowEnumerationService {
public:
    virtual ~WindowEnumerationService() = default;
    // The windows the user can switch to now, in window-list order, every timestamp the distant past.
    // Never fails; problems only shorten the list.
    virtual std::vector<SwitchableWindow> enumerateSwitchableWindows() = 0;
};

class MostRecentlyUsedWindowOrdering {
public:
    virtual ~MostRecentlyUsedWindowOrdering() = default;
    virtual void startTracking() = 0;
    virtual void stopTracking() = 0;
    // The same windows, most recently focused first, with their timestamps filled in where known.
    virtual std::vector<SwitchableWindow> orderedByRecency(std::vector<SwitchableWindow> windows) = 0;
    // The same order for a list made ahead of a press (the switcher drawn ahead), which is no
    // enumeration of a press: the windows it misses are not counted as absent from one.
    virtual std::vector<SwitchableWindow> orderedByRecencyAhead(std::vector<SwitchableWindow> windows) {
        return orderedByRecency(std::move(windows));
    }
    // The window was just brought to the front; it becomes the most recent at once, and stays so once
    // the desktop reports the focus there.
    virtual void recordImmediateFocus(const SwitchableWindow& window) = 0;
};

class WindowFocusEventObserving {
public:
    virtual ~WindowFocusEventObserving() = default;
    virtual void handleWindowFocusEvent(const WindowFocusEvent& event) = 0;
};

class WindowFocusEventSource {
public:
    virtual ~WindowFocusEventSource() = default;
    // Held weakly; events are dropped while it is absent.
    virtual std::weak_ptr<WindowFocusEventObserving> observer() const = 0;
    virtual void setObserver(std::weak_ptr<WindowFocusEventObserving> observer) = 0;
    // Idempotent: starting while observing, or stopping while stopped, does nothing.
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;
};

class WindowActivationService {
public:
    virtual ~WindowActivationService() = default;
    // Brings the window and its application to the front, out of the Dock if minimised. Failures are
    // logged by the implementation.
    virtual void activateWindow(const SwitchableWindow& window) = 0;
};

class PrivateWindowFocusService {
public:
    virtual ~PrivateWindowFocusService() = default;
    // True when the window's process was made frontmost with the window as its key window.
    virtual bool focusWindow(WindowIdentifier windowIdentifier, ProcessIdentifier processIdentifier) = 0;
};

class SwitcherOverlayPresenting {
public:
    virtual ~SwitcherOverlayPresenting() = default;
    virtual bool isPresented() const = 0;
    // `windows` is the session's own list, shared: a presenter keeps it rather than a copy of it.
    virtual void presentSwitcher(SharedSwitchableWindows windows, std::ptrdiff_t selectedIndex) = 0;
    virtual void updateSelection(std::ptrdiff_t selectedIndex) = 0;
    virtual void presentLauncher(const LauncherOverlayPresentation& presentation) = 0;
    // Does nothing when nothing is presented.
    virtual void dismiss() = 0;
};

class WindowThumbnailCaptureService {
public:
    virtual ~WindowThumbnailCaptureService() = default;
    // A preview of the window, or null when none can be made.
    virtual Task<ImageReference> captureThumbnail(const SwitchableWindow& window) = 0;
    // The answer `captureThumbnail` would give without waiting (a preview, or null when none can be
    // made), or nothing when that answer has to be waited for. An answer here is the request itself,
    // logged as `captureThumbnail` logs it: a caller that has one asks no further. It costs no task,
    // which is the point for a presentation of thousands of cards. By default, nothing is known at once.
    virtual std::optional<ImageReference> immediateThumbnail(const SwitchableWindow&) { return std::nullopt; }
};

class SwitcherSessionDriving {
public:
    virtual ~SwitcherSessionDriving() = default;
    virtual bool isSessionActive() const = 0;
    // True when a session is open afterwards (also when one already was).
    virtual bool beginSession(bool reverse) = 0;
    virtual bool beginSameApplicationSession(bool reverse) = 0;
    // Moves by +1 or -1, wrapping around at both ends.
    virtual void advanceSelection(int step) = 0;
    virtual void moveSelection(SwitcherSelectionDirection direction) = 0;
    virtual void commitSession() = 0;
    virtual void cancelSession() = 0;
};

class LauncherSessionDriving {
public:
    virtual ~LauncherSessionDriving() = default;
    virtual bool isLauncherSessionActive() const = 0;
    virtual void beginLauncherSession() = 0;
    virtual void toggleLauncherMode() = 0;
    virtual void appendToSearchQuery(const std::string& text) = 0;
    virtual void deleteBackwardInSearchQuery() = 0;
    virtual void moveLauncherSelection(int step) = 0;
    virtual void commitLauncherSelection() = 0;
    virtual void endLauncherSession() = 0;
};

class LauncherMode {
public:
    virtual ~LauncherMode() = default;
    virtual std::string displayName() const = 0;
    virtual std::string searchPlaceholder() const = 0;
    virtual std::vector<LauncherItem> items(const std::string& query) = 0;
    virtual void activateItem(const LauncherItem& item) = 0;
};

class PreferencesProviding {
public:
    virtual ~PreferencesProviding() = default;
    virtual SwitcherPreferences preferences() const = 0;
    // Stores the preferences (and persists them; see the store).
    virtual void setPreferences(const SwitcherPreferences& preferences) = 0;
    // Observers are told when the value really changes.
    [[nodiscard]] virtual Subscription
    observePreferences(std::function<void(const SwitcherPreferences&)> observer) = 0;
    // Changes fields in place, as a control bound to one field does: `change` edits a copy of the
    // record, which is then stored as one write (persisted once, observers told only of a real change).
    // A change abandoned part-way (`change` does not return) stores nothing.
    virtual void modifyPreferences(const std::function<void(SwitcherPreferences&)>& change) {
        SwitcherPreferences edited = preferences();
        change(edited);
        setPreferences(edited);
    }
};

class PermissionStatusProviding {
public:
    virtual ~PermissionStatusProviding() = default;
    virtual PermissionGrantStatus status(PermissionCapability capability) const = 0;
    virtual void requestAccess(PermissionCapability capability) = 0;
    virtual void openSystemSettings(PermissionCapability capability) = 0;
};

class SoftwareUpdateService {
public:
    virtual ~SoftwareUpdateService() = default;
    virtual bool canCheckForUpdates() const = 0;
    [[nodiscard]] virtual Subscription
    observeCanCheckForUpdates(std::function<void(const bool&)> observer) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    virtual void checkForUpdates() = 0;
};

} // namespace wendlo
