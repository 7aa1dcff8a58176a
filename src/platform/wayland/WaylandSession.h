#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/Geometry.h"
#include "platform/Observable.h"
#include "platform/wayland/WaylandConnection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wendlo {

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

// What the model knows of one toplevel window, as the compositor's foreign-toplevel manager tells of
// it (after the handle's `done`: one consistent update).
struct WaylandToplevel {
    // Made up here, from 1, never reused while the session lives: the protocol numbers no window.
    WindowIdentifier window = 0;
    // The application the window belongs to, as the engine names applications (it calls them process
    // identifiers). The protocol tells no process, so it is one made-up identifier per app id (above
    // every process id), shared by every window with that app id; the program's own app id is the
    // program's own process id. Windows without an app id are each an application of their own.
    ProcessIdentifier application = 0;
    std::string title;
    std::string appId;
    bool activated = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    // The outputs the window is on (output_enter/leave), in the order it entered them.
    std::vector<wl_output*> outputs;
};

// One change of the model, reported after the model has taken it.
struct WaylandSessionChange {
    enum class Kind { toplevelAdded, toplevelClosed, activeWindowChanged, minimizedChanged, titleChanged };
    Kind kind;
    WindowIdentifier window = 0; // the toplevel concerned; for activeWindowChanged the new one
    ProcessIdentifier application = 0;
    // activeWindowChanged: the window and application that were active before (none at first).
    WindowIdentifier previousWindow = 0;
    ProcessIdentifier previousApplication = 0;
};

// The toplevel windows of a wlroots compositor, kept current from the foreign-toplevel manager's
// events on the connection's loop. Every read the engine makes is answered from here.
//
// Recency: the model keeps the windows in the order they were last activated (the compositor's
// activated state), most recent first; a window never activated since the session began comes after
// those that were, in the order the compositor announced them. That order is the window list's
// front to back: the protocol tells no stacking.
//
// Geometry: the protocol tells no window's position or size, only its outputs, so a window's frame is
// that of its first output (the first output when it is on none): the same numbers for the window
// list and Accessibility.
class WaylandSession : public std::enable_shared_from_this<WaylandSession> {
public:
    // Nothing when the compositor offers no foreign-toplevel manager (logged). `ownAppId` is the app id
    // of the program's own windows (Qt's desktop file name).
    static std::shared_ptr<WaylandSession> make(std::shared_ptr<WaylandConnection> connection,
                                                std::string ownAppId);
    ~WaylandSession();

    WaylandConnection& connection() const { return *connection_; }
    const std::shared_ptr<WaylandConnection>& sharedConnection() const { return connection_; }

    // Most recently activated first.
    std::vector<const WaylandToplevel*> toplevelsByRecency() const;
    const WaylandToplevel* toplevel(WindowIdentifier window) const;
    // 0 when no window is active.
    WindowIdentifier activeWindow() const { return activeWindow_; }
    // The window of `application` that it shows as its main one: the one whose activation was asked
    // for last, until the compositor has answered it (so that activating the application right after
    // one of its windows keeps that window, as on a Mac), else its most recently active one.
    std::optional<WindowIdentifier> mainWindowOf(ProcessIdentifier application) const;
    bool applicationHasWindows(ProcessIdentifier application) const;
    // The identifier of the program's own windows (its process id): their app id is the program's.
    // The compositor reports app ids as the clients set them, so another client could claim it.
    ProcessIdentifier ownApplicationIdentifier() const { return ownApplicationIdentifier_; }
    // The app id an application identifier stands for; empty for an unknown one.
    std::string appIdOf(ProcessIdentifier application) const;
    Rect frameOf(const WaylandToplevel& toplevel) const;
    // Bumped on every change of the model; readers cache against it.
    std::uint64_t generation() const { return generation_; }

    // Requests to the compositor, sent before the loop next blocks. Activation goes through the
    // connection's seat; a minimised window is restored first (`unset_minimized`), as the compositor
    // does not restore it on activation by itself.
    void requestActivation(WindowIdentifier window);
    void requestMinimize(WindowIdentifier window);
    void requestClose(WindowIdentifier window);

    [[nodiscard]] Subscription observeChanges(std::function<void(const WaylandSessionChange&)> handler) {
        return changeObservers_.add(std::move(handler));
    }

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    WaylandSession(ConstructionKey, std::shared_ptr<WaylandConnection> connection, std::string ownAppId);

private:
    struct Listeners;
    // A toplevel as the compositor has told of it so far: the model's state, and what arrived since
    // the last `done`.
    struct Record {
        WaylandSession* session = nullptr;
        WaylandToplevel toplevel;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        WaylandToplevel pending;
        bool announced = false; // its first `done` came
    };

    void start(zwlr_foreign_toplevel_manager_v1* manager);
    void add(zwlr_foreign_toplevel_handle_v1* handle);
    void apply(Record& record);
    void close(Record& record);
    Record* recordOf(zwlr_foreign_toplevel_handle_v1* handle);
    ProcessIdentifier applicationFor(const std::string& appId);
    void moveToFront(WindowIdentifier window);
    void report(const WaylandSessionChange& change);
    const Record* recordOf(WindowIdentifier window) const;

    std::shared_ptr<WaylandConnection> connection_;
    std::string ownAppId_;
    ProcessIdentifier ownApplicationIdentifier_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Record>> records_;
    // Most recently activated first.
    std::vector<WindowIdentifier> recency_;
    std::unordered_map<std::string, ProcessIdentifier> applicationByAppId_;
    ProcessIdentifier nextApplicationIdentifier_;
    WindowIdentifier nextWindow_ = 1;
    WindowIdentifier activeWindow_ = 0;
    // The window active last, kept while none is (between one window's deactivation and the next's
    // activation), so that an activation names the one before.
    WindowIdentifier lastActiveWindow_ = 0;
    // Asked to be activated, and not yet reported active (or another one since).
    WindowIdentifier requestedWindow_ = 0;
    std::uint64_t generation_ = 0;
    ObserverList<const WaylandSessionChange&> changeObservers_;
};

} // namespace wendlo
