#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/Geometry.h"
#include "platform/Observable.h"
#include "platform/x11/X11WindowClassification.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

namespace wendlo {

// What the model knows of one managed client window (the window carrying WM_STATE, not its frame).
struct X11Client {
    xcb_window_t window = XCB_WINDOW_NONE;
    // The application the window belongs to (see X11ApplicationIdentifiers). Given when the window is
    // first read and kept while the window lives.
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

// The managed clients of one X display as the window manager publishes them: the client list in
// stacking order, the active window, the current desktop, and what each client is. It holds what it
// is told (X11ClientWatch tells it what the server says) and asks the server nothing itself, so every
// read is answered without a round trip. Observers hear each change once the model holds it.
class X11ClientModel {
public:
    // Front to back.
    std::vector<const X11Client*> clientsFrontToBack() const;
    const X11Client* client(xcb_window_t window) const;
    xcb_window_t activeWindow() const { return activeWindow_; }
    std::uint32_t currentDesktop() const { return currentDesktop_; }
    // The window of `processIdentifier` that it shows as its main one: its active or last active
    // window, or the one last asked to become active, else its frontmost.
    std::optional<xcb_window_t> mainWindowOf(ProcessIdentifier processIdentifier) const;
    // Whether any window of the application still exists, managed or withdrawn.
    bool applicationHasWindows(ProcessIdentifier applicationIdentifier) const;
    // Bumped on every change of the model; readers cache against it.
    std::uint64_t generation() const { return generation_; }

    [[nodiscard]] Subscription observeChanges(std::function<void(const X11SessionChange&)> handler) {
        return changeObservers_.add(std::move(handler));
    }

    // The window manager's client list, bottom to top. A window new to the model is read with
    // `read`, which answers nothing for a window that is already gone (a list read before its
    // destruction); a window leaving the list lives on, withdrawn, until it is destroyed or listed again.
    using ClientRead = std::function<std::optional<X11Client>(xcb_window_t)>;
    void applyClientList(const std::vector<std::uint32_t>& stackingBottomToTop, const ClientRead& read);
    // At once rather than at the next client list: the server may hand the id to a new window before
    // the window manager's list says this one is gone.
    void applyDestroyed(xcb_window_t window);
    void applyActiveWindow(xcb_window_t window);
    void applyCurrentDesktop(std::uint32_t desktop);
    // A change of a listed client's properties (nothing for any other window), reported as the
    // changes of its minimised state and title it makes.
    void updateClient(xcb_window_t window, const std::function<void(X11Client&)>& change);
    void applyFrame(xcb_window_t window, Rect frame);
    // The window was asked to become active: its application's main window from now on.
    void noteActivationRequest(xcb_window_t window);
    // Something the readers cache against changed outside the clients (the window manager).
    void noteOtherChange() { ++generation_; }

private:
    // `how`: clientRemoved (destroyed) or clientWithdrawn.
    void forgetClient(const X11Client& gone, X11SessionChange::Kind how);
    void report(const X11SessionChange& change) { changeObservers_.notify(change); }

    std::unordered_map<xcb_window_t, X11Client> clients_;
    // Windows that left the client list alive, until they are destroyed or managed again.
    std::unordered_map<xcb_window_t, X11Client> withdrawn_;
    std::vector<xcb_window_t> stackingBottomToTop_;
    xcb_window_t activeWindow_ = XCB_WINDOW_NONE;
    std::unordered_map<ProcessIdentifier, xcb_window_t> mainWindowByProcess_;
    std::uint32_t currentDesktop_ = 0;
    std::uint64_t generation_ = 0;
    ObserverList<const X11SessionChange&> changeObservers_;
};

} // namespace wendlo
