#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/Observable.h"
#include "platform/RunLoop.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowClassification.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wendlo {

// What the model knows of one managed client window (the window carrying WM_STATE, not its frame).
struct X11Client {
    xcb_window_t window = XCB_WINDOW_NONE;
    // The application the window belongs to, as the engine names applications (it calls them process
    // identifiers): the program's own identifier for the windows of its own connections, else one
    // identifier per WM_CLASS class (the instance when there is no class), shared by every process of
    // that class and never by two classes; without WM_CLASS, one per process, else per client
    // connection. Given when the window is first read and kept while the window lives.
    ProcessIdentifier processIdentifier = 0;
    // The process that made the window: _NET_WM_PID, else the server's idea of the client's process;
    // 0 when neither is known (a remote client). What it claims, so never a test of ownership.
    ProcessIdentifier clientProcess = 0;
    bool hasWindowManagerProcessIdentifier = false;
    std::string title;        // _NET_WM_NAME, else WM_NAME
    std::string instanceName; // WM_CLASS
    std::string className;
    bool hasExplicitType = false;
    // Type, transient-for, WM_STATE, _NET_WM_STATE, desktop (with the current one), input hints:
    // what the window is decided from.
    X11WindowProperties properties;
    double opacity = 1.0; // _NET_WM_WINDOW_OPACITY
    Rect frame;           // the client area, in root coordinates

    X11WindowClassification classification() const { return classifyX11Window(properties); }
    bool isMinimized() const { return classification().isMinimized; }
};

// One change of the model, reported after the model has taken it.
struct X11SessionChange {
    enum class Kind {
        clientAdded,
        // The window left the client list but still exists (withdrawn by its program, or a window
        // manager that is being replaced let it go): no longer a window to switch to, not closed.
        clientWithdrawn,
        // The window was destroyed.
        clientRemoved,
        activeWindowChanged,
        minimizedChanged,
        titleChanged,
        stackingChanged
    };
    Kind kind;
    xcb_window_t window = XCB_WINDOW_NONE; // the client concerned; for activeWindowChanged the new one
    ProcessIdentifier processIdentifier = 0;
    // activeWindowChanged: the window and process that were active before.
    xcb_window_t previousWindow = XCB_WINDOW_NONE;
    ProcessIdentifier previousProcessIdentifier = 0;
};

// The managed clients of one X display as the window manager publishes them (EWMH and ICCCM), kept
// current from the events of the adapters' own connection. Every read the engine makes is answered
// from here without a round trip; the model lags the server by the events not yet handled.
//
// Root properties (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW, _NET_CURRENT_DESKTOP) and client
// properties (names, class, type, states, WM_STATE, desktop, opacity, transient-for, input hints and
// protocols) are re-read when
// they change, asynchronously; a client is read in full when it first appears in the client list.
// Observers hear each change once the model holds it, on the loop.
class X11Session : public std::enable_shared_from_this<X11Session> {
public:
    // Nothing when the display cannot be reached.
    static std::shared_ptr<X11Session> open(const std::string& displayName = {});
    static std::shared_ptr<X11Session> make(std::shared_ptr<X11Connection> connection);

    X11Connection& connection() const { return *connection_; }
    const std::shared_ptr<X11Connection>& sharedConnection() const { return connection_; }

    // Front to back.
    std::vector<const X11Client*> clientsFrontToBack() const;
    const X11Client* client(xcb_window_t window) const;
    xcb_window_t activeWindow() const { return activeWindow_; }
    std::uint32_t currentDesktop() const { return currentDesktop_; }
    // The window of `processIdentifier` that it shows as its main one: its active or last active
    // window, or the one last asked to become active, else its frontmost.
    std::optional<xcb_window_t> mainWindowOf(ProcessIdentifier processIdentifier) const;
    bool isOnScreen(const X11Client& client) const;
    // Whether any window of the application still exists, managed or withdrawn.
    bool applicationHasWindows(ProcessIdentifier applicationIdentifier) const;
    // The application identifier of the program's own windows (its process id, as the engine's
    // enumeration expects), and where they come from: this session's connection and every connection
    // adopted here (the toolkit's), decided by the resource base in each window's id, which the
    // server gives each connection, so that no window can claim it. Adopt a connection before it
    // makes windows; one it made before keeps the identity it was given.
    ProcessIdentifier ownApplicationIdentifier() const { return ownApplicationIdentifier_; }
    void adoptOwnConnection(xcb_connection_t* connection);
    bool isOwnWindow(xcb_window_t window) const;
    // Bumped on every change of the model; readers cache against it.
    std::uint64_t generation() const { return generation_; }

    // The window manager, from _NET_SUPPORTING_WM_CHECK; empty without an EWMH window manager.
    bool hasWindowManager() const { return windowManagerCheck_ != XCB_WINDOW_NONE; }
    const std::string& windowManagerName() const { return windowManagerName_; }
    bool windowManagerSupports(std::string_view atomName) const;

    // Requests to the window manager, as a pager makes them (source indication 2). The timestamp is
    // the latest server time the session has seen. A window on another desktop has its desktop made
    // the current one first, as a pager does: not every window manager follows an activation there.
    void requestActivation(xcb_window_t window);

    // The user's input behind activation requests: `latestUserInputTime` answers the server time of
    // the key the program acts on (XCB_CURRENT_TIME when there is none), which a request then carries
    // instead, so that the window manager's focus-stealing prevention lets it through; on `runLoop`, a
    // window that is not active `activationFollowUpDelay` seconds after the request is marked as
    // demanding attention (and that is logged). The check is left out when the window went where the
    // window manager was right to send the focus (a modal dialog of the window) or takes no input, and
    // it ends at any later request or focus change to a window other than the one that last had the
    // focus at the request, which then tell where the focus is.
    static constexpr double activationFollowUpDelay = 0.2;
    void setUserInput(std::function<xcb_timestamp_t()> latestUserInputTime, std::shared_ptr<RunLoop> runLoop);
    // For tests: how many of those checks have come due, whatever they found.
    std::uint64_t activationChecksDueForTesting() const { return activationChecksDue_; }
    void requestMinimize(xcb_window_t window);
    // A window on another desktop has its desktop made the current one first, as for an activation.
    void requestRaise(xcb_window_t window);

    // Runs `action` once the window manager has answered the last activation request (the window
    // became active), at once when none is waiting, and at the latest `activationSettleLimit` seconds
    // after the request. What is drawn in the meantime (the windows a closing panel uncovers) would
    // otherwise queue at the server ahead of the window manager's focus change.
    static constexpr double activationSettleLimit = 0.05;
    void whenActivationSettles(std::function<void()> action);
    // Maps one of the program's own override-redirect windows on top of the others, or unmaps it,
    // and flushes: no reply is awaited (the toolkit's own show waits for two).
    void mapOwnWindowOnTop(xcb_window_t window);
    void unmapOwnWindow(xcb_window_t window);
    // Takes down one of the program's own windows that the toolkit is showing for the first time (a
    // show made only to prepare the window): at once when the server has mapped it already, else as
    // soon as it does, so that the toolkit's map cannot arrive after the unmap.
    void unmapOwnWindowOnceMapped(xcb_window_t window);

    [[nodiscard]] Subscription observeChanges(std::function<void(const X11SessionChange&)> handler) {
        return changeObservers_.add(std::move(handler));
    }

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    X11Session(ConstructionKey, std::shared_ptr<X11Connection> connection);

private:
    void start();
    void handleEvent(const xcb_generic_event_t& event);
    void handleRootProperty(xcb_atom_t property);
    void handleClientProperty(xcb_window_t window, xcb_atom_t property);
    void applyClientList(const std::vector<std::uint32_t>& stacking);
    void applyActiveWindow(xcb_window_t window);
    // `how`: clientRemoved (destroyed) or clientWithdrawn.
    void forgetClient(const X11Client& gone, X11SessionChange::Kind how);
    void applyClientProperty(X11Client& client, xcb_atom_t property,
                             const std::optional<X11PropertyValue>& value);
    // Nothing when the window is already gone (a client list read before its destruction).
    std::optional<X11Client> readClient(xcb_window_t window);
    void refreshFrame(xcb_window_t window);
    ProcessIdentifier resolveProcess(xcb_window_t window, const std::optional<X11PropertyValue>& wmPid,
                                     bool& fromProperty);
    ProcessIdentifier applicationOf(const X11Client& client);
    std::uint32_t resourceBaseOf(xcb_window_t window) const;
    void readWindowManager();
    void refreshRootProperty(xcb_atom_t property);
    void report(const X11SessionChange& change);
    void followUpActivation(xcb_window_t window, std::uint64_t check);
    // The time a request carries: that of the user's input behind it, else the latest server time.
    xcb_timestamp_t requestTime() const;
    void switchToDesktopOf(const X11Client& client, xcb_timestamp_t time);
    void applyCurrentDesktop(std::uint32_t desktop);
    // The active window is `window` or a dialog transient for it (or for one of its dialogs).
    bool focusIsWithin(xcb_window_t window) const;
    void settleActivation();

    std::shared_ptr<X11Connection> connection_;
    Subscription eventSubscription_;
    std::unordered_map<xcb_window_t, X11Client> clients_;
    // Windows that left the client list alive, until they are destroyed or managed again.
    std::unordered_map<xcb_window_t, X11Client> withdrawn_;
    ProcessIdentifier ownApplicationIdentifier_;
    std::vector<std::uint32_t> ownResourceBases_;
    std::unordered_map<std::string, ProcessIdentifier> applicationByKey_;
    ProcessIdentifier nextApplicationIdentifier_;
    std::vector<xcb_window_t> stackingBottomToTop_;
    xcb_window_t activeWindow_ = XCB_WINDOW_NONE;
    std::unordered_map<ProcessIdentifier, xcb_window_t> mainWindowByProcess_;
    std::uint32_t currentDesktop_ = 0;
    xcb_window_t windowManagerCheck_ = XCB_WINDOW_NONE;
    std::string windowManagerName_;
    std::vector<xcb_atom_t> supported_;
    xcb_timestamp_t lastServerTime_ = XCB_CURRENT_TIME;
    std::function<xcb_timestamp_t()> latestUserInputTime_;
    std::vector<xcb_window_t> ownWindowsToUnmapOnceMapped_;
    std::shared_ptr<RunLoop> runLoop_;
    std::uint64_t generation_ = 0;
    xcb_window_t awaitedActivation_ = XCB_WINDOW_NONE;
    std::uint64_t activationRequests_ = 0;
    // The activation check still open; 0 when a later focus change has ended it.
    std::uint64_t openActivationCheck_ = 0;
    xcb_window_t activationCheckWindow_ = XCB_WINDOW_NONE;
    // The last window to have the focus, and which one it was when the open check was made: the focus
    // coming back to that one ends nothing.
    xcb_window_t lastFocusedWindow_ = XCB_WINDOW_NONE;
    xcb_window_t activationCheckFocusBefore_ = XCB_WINDOW_NONE;
    std::uint64_t activationChecks_ = 0;
    std::uint64_t activationChecksDue_ = 0;
    std::vector<std::function<void()>> afterActivation_;
    ObserverList<const X11SessionChange&> changeObservers_;

    struct Atoms;
    std::shared_ptr<const Atoms> atoms_;
};

} // namespace wendlo
