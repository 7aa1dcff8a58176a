/*
 * Connects to the Wayland compositor, tracks its globals, seat and outputs, and drives the
 * connection from Qt's event loop. The constructor requests the registry; the announcements arrive
 * later, through Listeners, when events are dispatched, and announce binds the core objects. The
 * socket is read in readAndDispatch, which roundtrip calls against a deadline and pump calls
 * without waiting once startPump has run. Failures met there or in flush go to
 * reportBrokenConnectionOnce, which logs the first and silences the notifier.
 */
#include "platform/wayland/WaylandConnection.h"

#include "platform/Logging.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::lifecycle};

// The versions whose events the listeners below (and those of libwayland-client's own header) know.
constexpr std::uint32_t compositorVersion = 4;
constexpr std::uint32_t shmVersion = 1;
constexpr std::uint32_t outputVersion = 4;

// For log messages: an empty name is passed to wl_display_connect as null, and the library then
// turns to WAYLAND_DISPLAY and wayland-0 in the same way.
std::string displayNameForLog(const std::string& displayName) {
    if (!displayName.empty()) {
        return displayName;
    }
    const char* variable = std::getenv("WAYLAND_DISPLAY");
    return variable ? variable : "wayland-0";
}

} // namespace

// Compares interface names, not versions. The result follows the order of switcherRequiredGlobals
// and is empty when all are offered.
std::vector<std::string> missingSwitcherGlobals(const std::vector<WaylandGlobal>& offered) {
    std::vector<std::string> missing;
    for (const std::string_view interface : switcherRequiredGlobals) {
        if (std::none_of(offered.begin(), offered.end(),
                         [&](const WaylandGlobal& global) { return global.interface == interface; })) {
            missing.emplace_back(interface);
        }
    }
    return missing;
}

// The C callbacks of the registry, the seat and the outputs, each with the connection as its data.
struct WaylandConnection::Listeners {
    static WaylandConnection& of(void* data) { return *static_cast<WaylandConnection*>(data); }

    // libwayland keeps the address of a listener table and not a copy, so these tables need static
    // storage.
    static constexpr wl_registry_listener registry{
        [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
            of(data).announce({name, interface, version});
        },
        [](void* data, wl_registry*, std::uint32_t name) { of(data).withdraw(name); },
    };

    static constexpr wl_seat_listener seat{
        [](void* data, wl_seat*, std::uint32_t capabilities) {
            // Stored before the observers are told, so they read the new capabilities.
            of(data).seatCapabilities_ = capabilities;
            of(data).seatObservers_.notify();
        },
        [](void* data, wl_seat*, const char* name) { of(data).seatName_ = name; },
    };

    static WaylandOutput* output(void* data, wl_output* output) { return of(data).findOutput(output); }

    // The entries are positional: geometry, mode, done, scale, name, description. The others fill
    // in one part of the output each; done marks the end of a group of changes, and only then are
    // the observers told.
    static constexpr wl_output_listener outputs{
        [](void* data, wl_output* proxy, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
           std::int32_t, const char*, const char*, std::int32_t) {
            if (WaylandOutput* known = output(data, proxy)) {
                known->position = {double(x), double(y)};
            }
        },
        [](void* data, wl_output* proxy, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            WaylandOutput* known = output(data, proxy);
            // A compositor may announce several modes for an output; the current one alone sets
            // the size.
            if (known && (flags & WL_OUTPUT_MODE_CURRENT)) {
                known->modeSize = {double(width), double(height)};
            }
        },
        [](void* data, wl_output*) { of(data).outputObservers_.notify(); },
        [](void* data, wl_output* proxy, std::int32_t factor) {
            if (WaylandOutput* known = output(data, proxy)) {
                known->scale = factor;
            }
        },
        [](void* data, wl_output* proxy, const char* name) {
            if (WaylandOutput* known = output(data, proxy)) {
                known->name = name;
            }
        },
        [](void* data, wl_output* proxy, const char* description) {
            if (WaylandOutput* known = output(data, proxy)) {
                known->description = description;
            }
        },
    };

    // Here the data is the waiting flag of one roundtrip call, not the connection.
    static constexpr wl_callback_listener roundtripDone{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; },
    };
};

std::shared_ptr<WaylandConnection> WaylandConnection::open(const std::string& displayName,
                                                           std::chrono::milliseconds deadline) {
    wl_display* display = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        log.error("cannot connect to the Wayland compositor at %{public}s", displayNameForLog(displayName));
        return nullptr;
    }
    // From here the connection owns the display, so the failure return below disconnects it
    // through the destructor.
    auto connection = std::make_shared<WaylandConnection>(ConstructionKey(), display);
    // The first round trip announces the globals (and binds the core ones); the second brings the
    // seat's name and the outputs' descriptions.
    if (!connection->roundtrip(deadline) || !connection->roundtrip(deadline)) {
        log.error("the Wayland compositor at %{public}s did not answer", displayNameForLog(displayName));
        return nullptr;
    }
    connection->startPump();
    return connection;
}

std::optional<std::vector<WaylandGlobal>>
WaylandConnection::probeGlobals(const std::string& displayName, std::chrono::milliseconds deadline) {
    wl_display* display = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        return std::nullopt;
    }
    // Without its pump: nothing here needs the loop.
    WaylandConnection connection(ConstructionKey(), display);
    // One round trip is enough for the names and versions of the globals. The core objects bound
    // on the way are released by the local connection's destructor.
    if (!connection.roundtrip(deadline)) {
        return std::nullopt;
    }
    return connection.globals();
}

WaylandConnection::WaylandConnection(ConstructionKey, wl_display* display) : display_(display) {
    registry_ = wl_display_get_registry(display_);
    // The listeners receive this address as their data, so the connection must stay where it was
    // constructed.
    wl_registry_add_listener(registry_, &Listeners::registry, this);
}

WaylandConnection::~WaylandConnection() {
    // Both hooks into the event loop call back into this object, so they go first. The proxies
    // follow, and the display goes last, because destroying a proxy still uses it.
    QObject::disconnect(aboutToBlock_);
    notifier_.reset();
    for (const WaylandOutput& output : outputs_) {
        wl_output_destroy(output.output);
    }
    if (seat_) {
        wl_seat_destroy(seat_);
    }
    if (compositor_) {
        wl_compositor_destroy(compositor_);
    }
    if (shm_) {
        wl_shm_destroy(shm_);
    }
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

bool WaylandConnection::hasError() const {
    // libwayland keeps a display error for good, so a connection that has failed once does not
    // recover.
    return wl_display_get_error(display_) != 0;
}

std::optional<WaylandGlobal> WaylandConnection::global(std::string_view interface) const {
    // Of several globals with the same interface, such as two outputs, the one announced first is
    // returned.
    const auto found = std::find_if(globals_.begin(), globals_.end(), [&](const WaylandGlobal& global) {
        return global.interface == interface;
    });
    if (found == globals_.end()) {
        return std::nullopt;
    }
    return *found;
}

void* WaylandConnection::bind(const wl_interface& interface, std::uint32_t highestVersion) {
    const std::optional<WaylandGlobal> offered = global(interface.name);
    if (!offered) {
        return nullptr;
    }
    // The lower version wins: with 3 offered and 4 known here, the object is bound at 3. The proxy
    // is not recorded in this class, so its holder must destroy it before the connection goes.
    return wl_registry_bind(registry_, offered->name, &interface, std::min(offered->version, highestVersion));
}

std::uint32_t WaylandConnection::versionOf(void* proxy) {
    // The typed Wayland objects are all wl_proxy underneath, which makes this cast valid for any
    // of them.
    return wl_proxy_get_version(static_cast<wl_proxy*>(proxy));
}

const WaylandOutput* WaylandConnection::output(const wl_output* output) const {
    const auto found = std::find_if(outputs_.begin(), outputs_.end(),
                                    [&](const WaylandOutput& known) { return known.output == output; });
    // The pointer leads into outputs_, and withdraw erases entries there, so it must not be kept
    // across a dispatch.
    return found == outputs_.end() ? nullptr : &*found;
}

WaylandOutput* WaylandConnection::findOutput(const wl_output* output) {
    return const_cast<WaylandOutput*>(std::as_const(*this).output(output));
}

void WaylandConnection::announce(WaylandGlobal global) {
    const std::string& interface = global.interface;
    if (interface == wl_output_interface.name) {
        WaylandOutput output;
        output.globalName = global.name;
        output.output = static_cast<wl_output*>(wl_registry_bind(registry_, global.name, &wl_output_interface,
                                                                 std::min(global.version, outputVersion)));
        // The output's events are dispatched after this handler returns, when the entry is already
        // in outputs_ for the listeners to find.
        wl_output_add_listener(output.output, &Listeners::outputs, this);
        outputs_.push_back(std::move(output));
    } else if (interface == wl_seat_interface.name && !seat_) {
        // The first seat is bound, and likewise the first compositor and shm; further ones are
        // merely listed in globals_.
        seat_ = static_cast<wl_seat*>(wl_registry_bind(
            registry_, global.name, &wl_seat_interface,
            std::min(global.version, static_cast<std::uint32_t>(wl_seat_interface.version))));
        wl_seat_add_listener(seat_, &Listeners::seat, this);
    } else if (interface == wl_compositor_interface.name && !compositor_) {
        compositor_ = static_cast<wl_compositor*>(wl_registry_bind(
            registry_, global.name, &wl_compositor_interface, std::min(global.version, compositorVersion)));
    } else if (interface == wl_shm_interface.name && !shm_) {
        shm_ = static_cast<wl_shm*>(wl_registry_bind(registry_, global.name, &wl_shm_interface,
                                                     std::min(global.version, shmVersion)));
    }
    // Moved last, because `interface` refers into `global`. Interfaces not handled above are
    // recorded too, which lets bind find them later.
    globals_.push_back(std::move(global));
}

void WaylandConnection::withdraw(std::uint32_t name) {
    const auto global = std::find_if(globals_.begin(), globals_.end(),
                                     [&](const WaylandGlobal& known) { return known.name == name; });
    if (global == globals_.end()) {
        return;
    }
    // Read before the erase below, which invalidates the iterator.
    const bool wasOutput = global->interface == wl_output_interface.name;
    if (!wasOutput) {
        // The proxies bound to it stay valid until they are destroyed; requests on them do nothing.
        log.info("the Wayland compositor withdrew its %{public}s", global->interface);
    }
    globals_.erase(global);
    if (wasOutput) {
        // The registry names a withdrawn global by number, so the output is found by the number it
        // was bound under, not by its proxy.
        const auto output = std::find_if(outputs_.begin(), outputs_.end(), [&](const WaylandOutput& known) {
            return known.globalName == name;
        });
        if (output != outputs_.end()) {
            wl_output_destroy(output->output);
            outputs_.erase(output);
            // Told after the erase, so the observers see the list without this output.
            outputObservers_.notify();
        }
    }
}

void WaylandConnection::flush() {
    // EAGAIN means the socket takes no more for now; the unsent requests stay buffered for a later
    // flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        reportBrokenConnectionOnce();
    }
}

bool WaylandConnection::readAndDispatch(std::chrono::milliseconds timeout) {
    if (hasError()) {
        reportBrokenConnectionOnce();
        return false;
    }
    // Events already read (by an earlier read) are dispatched before the socket is read again.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            reportBrokenConnectionOnce();
            return false;
        }
    }
    // Requests go out before the wait, since the awaited events may be answers to them. After a
    // successful prepare_read, each path has to read or cancel, or another reading thread could
    // wait forever.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        reportBrokenConnectionOnce();
        return false;
    }
    pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
    int ready = 0;
    // A signal ends poll with EINTR; the wait then starts again with the whole timeout.
    while ((ready = ::poll(&readable, 1, static_cast<int>(timeout.count()))) < 0 && errno == EINTR) {
    }
    // An error or hang-up on the socket also makes `ready` positive, and wl_display_read_events
    // then returns the failure.
    if (ready > 0) {
        if (wl_display_read_events(display_) < 0) {
            reportBrokenConnectionOnce();
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        reportBrokenConnectionOnce();
        return false;
    }
    // Also true when the timeout passed without an event; false is kept for a broken connection.
    return true;
}

bool WaylandConnection::roundtrip(std::chrono::milliseconds deadline) {
    if (hasError()) {
        reportBrokenConnectionOnce();
        return false;
    }
    bool answered = false;
    // The compositor answers a sync after handling the requests sent before it, so once the
    // callback fires, the events those requests caused have been dispatched.
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &Listeners::roundtripDone, &answered);
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!answered) {
        // Rounded up, so that 0.4 ms left gives a wait of 1 ms. Rounding down would give 0 and end
        // the loop before the deadline.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readAndDispatch(left)) {
            break;
        }
    }
    // Destroyed after a timeout or failure too: its listener holds the address of the local
    // `answered`, which a late answer must not write to.
    wl_callback_destroy(callback);
    return answered;
}

void WaylandConnection::pump() {
    // A timeout of zero keeps the event loop from blocking here. The flush then sends what the
    // handlers requested during the dispatch.
    if (readAndDispatch(std::chrono::milliseconds(0))) {
        flush();
    }
}

void WaylandConnection::startPump() {
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    // The notifier is the context object of both connections made here, so they end with it.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { pump(); });
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // Requests made by any handler of this pass go out before the loop sleeps.
        aboutToBlock_ =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(), [this] {
                // Events already read into the queue no longer make the socket readable, so the
                // notifier would not fire for them; they are dispatched here before the loop
                // sleeps.
                if (!reportedBroken_ && wl_display_dispatch_pending(display_) >= 0) {
                    flush();
                }
            });
    }
}

void WaylandConnection::reportBrokenConnectionOnce() {
    if (reportedBroken_) {
        return;
    }
    reportedBroken_ = true;
    log.error("the connection to the Wayland compositor broke (error %d)", wl_display_get_error(display_));
    // A closed socket stays readable, so an enabled notifier would fire on pass after pass of the
    // loop. During opening there is no notifier yet.
    if (notifier_) {
        notifier_->setEnabled(false);
    }
}

} // namespace wendlo
