#pragma once

#include "platform/Geometry.h"
#include "platform/Observable.h"

#include <QMetaObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <wayland-client.h>

class QSocketNotifier;

namespace wendlo {

// A global the compositor announced in its registry: its name (the number a bind refers to), its
// interface and the highest version it offers.
struct WaylandGlobal {
    std::uint32_t name = 0;
    std::string interface;
    std::uint32_t version = 0;
};

// The interfaces a window switcher needs from a compositor: a seat (activation and keys), the
// compositor and shared memory (the panel's surface), the wlroots foreign-toplevel manager (every
// client's windows) and the wlroots layer shell (a panel above the windows, with the keyboard).
// Outputs are not among them: a compositor without one still runs.
inline constexpr std::string_view switcherRequiredGlobals[] = {
    "wl_seat", "wl_compositor", "wl_shm", "zwlr_foreign_toplevel_manager_v1", "zwlr_layer_shell_v1",
};

// The interfaces of `switcherRequiredGlobals` that `offered` lacks, in that order.
std::vector<std::string> missingSwitcherGlobals(const std::vector<WaylandGlobal>& offered);

// One output (monitor) as the compositor describes it; its fields are current after its `done`.
struct WaylandOutput {
    wl_output* output = nullptr;
    std::uint32_t globalName = 0;
    std::string name;        // "HEADLESS-1", "DP-1"; since wl_output version 4
    std::string description; // since version 4
    Point position;          // in the compositor's global space
    Size modeSize;           // the current mode, in pixels
    std::int32_t scale = 1;
};

// The program's own connection to the Wayland compositor ($WAYLAND_DISPLAY), with its event pump on
// the Qt event loop of the thread that opened it (Qt's own connection, for the program's windows, is
// another one).
//
// `open` reads the registry and binds the globals every part uses: the seat, the compositor, shared
// memory and the outputs; it records every global with its name and version, so that a part binds
// the others it needs itself (`bind`) and sets its listener before the next dispatch. The outputs are
// kept current as they come and go.
//
// Events are read when the socket becomes readable (a QSocketNotifier) and dispatched on the loop;
// requests are flushed just before the loop blocks (where the dispatcher announces it) and after
// every pump, so a request made in any handler reaches the compositor without a call of its own
// (`flush` sends at once). A broken connection is reported once in the log, and then nothing more is
// read or sent.
class WaylandConnection {
public:
    // Nothing when the compositor cannot be reached or does not answer the registry within the
    // deadline (logged). An empty name means $WAYLAND_DISPLAY (an absolute path or a socket's name in
    // $XDG_RUNTIME_DIR).
    static std::shared_ptr<WaylandConnection>
    open(const std::string& displayName = {}, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // The globals the compositor offers, read without an event loop (before the program's toolkit
    // starts); nothing when it cannot be reached or does not answer within the deadline.
    static std::optional<std::vector<WaylandGlobal>>
    probeGlobals(const std::string& displayName = {},
                 std::chrono::milliseconds deadline = std::chrono::seconds(5));
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_registry* registry() const { return registry_; }
    bool hasError() const;

    // Every global announced and not withdrawn, in the order the compositor announced them.
    const std::vector<WaylandGlobal>& globals() const { return globals_; }
    // The first global of `interface`; none when the compositor does not offer it.
    std::optional<WaylandGlobal> global(std::string_view interface) const;
    // The interfaces of `switcherRequiredGlobals` this compositor lacks.
    std::vector<std::string> missingGlobals() const { return missingSwitcherGlobals(globals_); }

    // Binds the first global of `interface.name` at the lower of its offered version and `highestVersion`;
    // null when it is not offered. The caller owns the proxy (and sets its listener right away: events
    // for it are dispatched from the next pump on).
    void* bind(const wl_interface& interface, std::uint32_t highestVersion);
    template <class Proxy>
    Proxy* bind(const wl_interface& interface, std::uint32_t highestVersion) {
        return static_cast<Proxy*>(bind(interface, highestVersion));
    }
    // The version a bound proxy speaks.
    static std::uint32_t versionOf(void* proxy);

    // The globals bound at open; null when the compositor offers none.
    wl_seat* seat() const { return seat_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    // The seat's name ("seat0"), once the compositor has told it.
    const std::string& seatName() const { return seatName_; }
    // The seat's capabilities (WL_SEAT_CAPABILITY_KEYBOARD, ...) as last announced, and whenever they
    // change: a keyboard comes and goes with the devices (a virtual keyboard lives as long as its
    // client), and its wl_keyboard must be taken again each time it comes.
    std::uint32_t seatCapabilities() const { return seatCapabilities_; }
    [[nodiscard]] Subscription observeSeatCapabilities(std::function<void()> handler) {
        return seatObservers_.add(std::move(handler));
    }
    const std::vector<WaylandOutput>& outputs() const { return outputs_; }
    // The output of a wl_output proxy (as a toplevel's output_enter event names it); null when unknown.
    const WaylandOutput* output(const wl_output* output) const;
    // Whenever an output comes, changes (after its `done`) or goes.
    [[nodiscard]] Subscription observeOutputs(std::function<void()> handler) {
        return outputObservers_.add(std::move(handler));
    }

    // Sends the requests made so far.
    void flush();
    // Sends the requests made so far and waits until the compositor has handled them and every event
    // they caused has been dispatched; false when it has not answered by the deadline or the connection
    // broke. Blocks the loop meanwhile: for start-up and tests.
    bool roundtrip(std::chrono::milliseconds deadline = std::chrono::seconds(2));
    // Reads and dispatches everything that is readable now, without blocking, then flushes.
    void pump();

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    WaylandConnection(ConstructionKey, wl_display* display);

private:
    struct Listeners;
    void announce(WaylandGlobal global);
    void withdraw(std::uint32_t name);
    WaylandOutput* findOutput(const wl_output* output);
    // Reads what the socket holds within `timeout` (none: what is readable now) and dispatches it.
    bool readAndDispatch(std::chrono::milliseconds timeout);
    void reportBrokenConnectionOnce();
    void startPump();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    std::vector<WaylandGlobal> globals_;
    wl_seat* seat_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::string seatName_;
    std::uint32_t seatCapabilities_ = 0;
    ObserverList<> seatObservers_;
    std::vector<WaylandOutput> outputs_;
    ObserverList<> outputObservers_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QMetaObject::Connection aboutToBlock_;
    bool reportedBroken_ = false;
};

} // namespace wendlo
