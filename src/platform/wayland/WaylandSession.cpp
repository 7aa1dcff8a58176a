/*
 * Keeps a model of the compositor's toplevel windows and turns its events into change reports. The
 * manager's callback adds a `Record` per window, the handle's callbacks gather state in `pending`,
 * and `done` makes `apply` copy that into `toplevel`, which the reads answer from. `closed`
 * removes the record again. Records, the recency order and the active window are shared by these
 * steps, so they must stay in step with one another. Requests only ask the compositor: the window
 * state in the model changes when its events come back.
 */
#include "platform/wayland/WaylandSession.h"

#include "platform/Logging.h"
#include "platform/wayland/protocols/ForeignToplevelManagement.h"

#include <algorithm>
#include <unistd.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::windowEnumeration};

// Above every process id Linux hands out (at most 2^22), so that no application identifier of an
// app id is ever taken for a process.
constexpr ProcessIdentifier firstAppIdApplicationIdentifier = 0x40000000;

// When the compositor names no output at all.
constexpr Rect frameWithoutOutput = {{0, 0}, {1280, 720}};

} // namespace

// The C callbacks of the manager (with the session as data) and of each handle (with its record).
struct WaylandSession::Listeners {
    static WaylandSession& session(void* data) { return *static_cast<WaylandSession*>(data); }
    static Record& record(void* data) { return *static_cast<Record*>(data); }

    // The lambdas are placed by position and must keep the order of the protocol's events:
    // `toplevel`, then `finished`.
    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager{
        [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
            session(data).add(handle);
        },
        [](void* data, zwlr_foreign_toplevel_manager_v1* manager) {
            log.error("the Wayland compositor stopped telling of its windows");
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager));
            // Cleared so that the destructor neither sends `stop` on nor destroys a proxy that is
            // already gone. The records stay as they were.
            session(data).manager_ = nullptr;
        },
    };

    // By position again: title, app id, output enter, output leave, state, done, closed, parent.
    // All but the last three write only to `pending`, so readers never see half an update.
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handle{
        [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
            record(data).pending.title = title;
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
            record(data).pending.appId = appId;
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
            auto& outputs = record(data).pending.outputs;
            // An output is kept once even if it is entered twice, so that a single leave removes
            // it.
            if (std::find(outputs.begin(), outputs.end(), output) == outputs.end()) {
                outputs.push_back(output);
            }
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
            std::erase(record(data).pending.outputs, output);
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
            WaylandToplevel& pending = record(data).pending;
            // The event carries the full set of states, not a difference: what the array doesn't
            // name is off, so all four flags are cleared first.
            pending.activated = pending.minimized = pending.maximized = pending.fullscreen = false;
            const auto* state = static_cast<const std::uint32_t*>(states->data);
            // `size` counts bytes: an array of 8 bytes holds two states. Values the switch doesn't
            // name are passed over.
            for (std::size_t index = 0; index < states->size / sizeof(std::uint32_t); ++index) {
                switch (static_cast<ForeignToplevelState>(state[index])) {
                case ForeignToplevelState::activated:
                    pending.activated = true;
                    break;
                case ForeignToplevelState::minimized:
                    pending.minimized = true;
                    break;
                case ForeignToplevelState::maximized:
                    pending.maximized = true;
                    break;
                case ForeignToplevelState::fullscreen:
                    pending.fullscreen = true;
                    break;
                }
            }
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            Record& target = record(data);
            target.session->apply(target);
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            Record& target = record(data);
            // `close` frees the record, so `target` dangles after this call.
            target.session->close(target);
        },
        [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
    };
};

std::shared_ptr<WaylandSession> WaylandSession::make(std::shared_ptr<WaylandConnection> connection,
                                                     std::string ownAppId) {
    auto* manager = connection->bind<zwlr_foreign_toplevel_manager_v1>(
        zwlr_foreign_toplevel_manager_v1_interface, foreignToplevelManagerVersion);
    if (!manager) {
        log.error("the Wayland compositor offers no zwlr_foreign_toplevel_manager_v1: its windows cannot be "
                  "listed");
        return nullptr;
    }
    auto session =
        std::make_shared<WaylandSession>(ConstructionKey(), std::move(connection), std::move(ownAppId));
    // Runs once the session has its final place on the heap, as `start` hands its address to the
    // manager's callbacks.
    session->start(manager);
    return session;
}

WaylandSession::WaylandSession(ConstructionKey, std::shared_ptr<WaylandConnection> connection,
                               std::string ownAppId)
    : connection_(std::move(connection)), ownAppId_(std::move(ownAppId)),
      ownApplicationIdentifier_(static_cast<ProcessIdentifier>(::getpid())),
      nextApplicationIdentifier_(firstAppIdApplicationIdentifier) {}

void WaylandSession::start(zwlr_foreign_toplevel_manager_v1* manager) {
    manager_ = manager;
    // The listener must be in place before the roundtrip dispatches events: libwayland drops those
    // of a proxy without one.
    addForeignToplevelManagerListener(manager_, &Listeners::manager, this);
    // The windows that exist now are in the model before the first read.
    connection_->roundtrip();
}

WaylandSession::~WaylandSession() {
    // The handles go before their records, since each handle's listener data points at its record.
    for (const auto& record : records_) {
        zwlr_foreign_toplevel_handle_v1_destroy(record->handle);
    }
    if (manager_) {
        // The compositor answers `stop` with `finished`, which no one reads any more: the proxy goes now.
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager_));
    }
    // The requests above are only buffered until they are flushed.
    connection_->flush();
}

void WaylandSession::add(zwlr_foreign_toplevel_handle_v1* handle) {
    // Allocated on its own so that its address, which becomes the listener's data, holds while
    // `records_` grows. The window gets its number here, but stays hidden from reads until its
    // first `done`.
    auto record = std::make_unique<Record>();
    record->session = this;
    record->handle = handle;
    record->toplevel.window = nextWindow_++;
    record->pending.window = record->toplevel.window;
    addForeignToplevelHandleListener(handle, &Listeners::handle, record.get());
    records_.push_back(std::move(record));
}

// Chooses the identifier for an app id. If the first window has app id `a`, the second has none
// and the third has `a` again, they get 0x40000000, 0x40000001 and 0x40000000.
ProcessIdentifier WaylandSession::applicationFor(const std::string& appId) {
    if (!ownAppId_.empty() && appId == ownAppId_) {
        return ownApplicationIdentifier_;
    }
    // Uses up a new identifier on each call, so a window must pass here only once; `apply` sees to
    // that by asking only at the first announcement.
    if (appId.empty()) {
        return nextApplicationIdentifier_++;
    }
    // The counter moves on only if the app id was new; a known one keeps its identifier even after
    // all its windows have closed.
    const auto [entry, added] = applicationByAppId_.try_emplace(appId, nextApplicationIdentifier_);
    if (added) {
        ++nextApplicationIdentifier_;
    }
    return entry->second;
}

void WaylandSession::apply(Record& record) {
    using Kind = WaylandSessionChange::Kind;
    WaylandToplevel& current = record.toplevel;
    // A copy, not a move: the compositor sends only what changed, so `pending` must keep its
    // values as the base for the next update.
    WaylandToplevel next = record.pending;
    // An application is given when the window is first announced and kept while it lives: a window
    // whose app id changes later stays with the application it was listed under.
    next.application = record.announced ? current.application : applicationFor(next.appId);
    const bool first = !record.announced;
    const bool titleChanged = !first && next.title != current.title;
    const bool minimizedChanged = !first && next.minimized != current.minimized;
    // Both tests compare with the window known as active, so a repeated `done` reports nothing.
    // Say window 1 is active and 2 takes over. If 1's update comes first, the active window
    // becomes 0, then 2. If 2's comes first, it is 2 at once, and 1's later update isn't a
    // deactivation, since 1 is no longer the active window.
    const bool activated = next.activated && activeWindow_ != next.window;
    const bool deactivated = !next.activated && activeWindow_ == next.window;
    current = std::move(next);
    record.announced = true;
    ++generation_;
    if (first) {
        // A new window starts at the back; if it is active already, `moveToFront` below brings it
        // forward, after the report that it was added.
        recency_.push_back(current.window);
        report({Kind::toplevelAdded, current.window, current.application});
    }
    if (titleChanged) {
        report({Kind::titleChanged, current.window, current.application});
    }
    if (minimizedChanged) {
        report({Kind::minimizedChanged, current.window, current.application});
    }
    if (deactivated) {
        activeWindow_ = 0;
    }
    if (activated) {
        // Any activation settles the pending request, even when another window than the requested
        // one became active.
        requestedWindow_ = 0;
        // Read before it is overwritten below. It is 0 at first or when that window has closed,
        // and `recordOf` then yields null, which makes the previous application 0. It can also be
        // this same window, if it lost and regained activation with no other in between.
        const WindowIdentifier previous = lastActiveWindow_;
        const Record* previousRecord = recordOf(previous);
        activeWindow_ = lastActiveWindow_ = current.window;
        moveToFront(current.window);
        log.debug("window %u is active", current.window);
        report({Kind::activeWindowChanged, current.window, current.application, previous,
                previousRecord ? previousRecord->toplevel.application : 0});
    }
}

void WaylandSession::close(Record& record) {
    // Copied out because `record` is destroyed by the erase below, while its window and
    // application are still needed.
    const WaylandToplevel gone = record.toplevel;
    const bool announced = record.announced;
    zwlr_foreign_toplevel_handle_v1_destroy(record.handle);
    std::erase_if(records_, [&](const std::unique_ptr<Record>& known) { return known.get() == &record; });
    std::erase(recency_, gone.window);
    if (activeWindow_ == gone.window) {
        activeWindow_ = 0;
    }
    if (lastActiveWindow_ == gone.window) {
        lastActiveWindow_ = 0;
    }
    ++generation_;
    // A window closed before its first `done` was never reported as added, so its end isn't
    // reported either.
    if (announced) {
        report({WaylandSessionChange::Kind::toplevelClosed, gone.window, gone.application});
    }
}

void WaylandSession::moveToFront(WindowIdentifier window) {
    std::erase(recency_, window);
    recency_.insert(recency_.begin(), window);
}

void WaylandSession::report(const WaylandSessionChange& change) {
    changeObservers_.notify(change);
}

const WaylandSession::Record* WaylandSession::recordOf(WindowIdentifier window) const {
    if (window == 0) {
        return nullptr;
    }
    // Windows whose first `done` hasn't come are treated as unknown, so no read or request reaches
    // them.
    const auto found =
        std::find_if(records_.begin(), records_.end(), [&](const std::unique_ptr<Record>& record) {
            return record->announced && record->toplevel.window == window;
        });
    return found == records_.end() ? nullptr : found->get();
}

// The pointers lead into the records: they hold only until the window closes, and an update
// changes what they point to. Callers must not keep them across event dispatch.
std::vector<const WaylandToplevel*> WaylandSession::toplevelsByRecency() const {
    std::vector<const WaylandToplevel*> toplevels;
    toplevels.reserve(recency_.size());
    for (const WindowIdentifier window : recency_) {
        if (const Record* record = recordOf(window)) {
            toplevels.push_back(&record->toplevel);
        }
    }
    return toplevels;
}

const WaylandToplevel* WaylandSession::toplevel(WindowIdentifier window) const {
    const Record* record = recordOf(window);
    return record ? &record->toplevel : nullptr;
}

std::optional<WindowIdentifier> WaylandSession::mainWindowOf(ProcessIdentifier application) const {
    // The request counts only for its own application: asking for a window of one leaves the main
    // window of another to recency. With no request the number is 0, which has no record.
    if (const Record* requested = recordOf(requestedWindow_);
        requested && requested->toplevel.application == application) {
        return requestedWindow_;
    }
    for (const WaylandToplevel* toplevel : toplevelsByRecency()) {
        if (toplevel->application == application) {
            return toplevel->window;
        }
    }
    return std::nullopt;
}

bool WaylandSession::applicationHasWindows(ProcessIdentifier application) const {
    return mainWindowOf(application).has_value();
}

std::string WaylandSession::appIdOf(ProcessIdentifier application) const {
    if (application == ownApplicationIdentifier_) {
        return ownAppId_;
    }
    // Searches by value, as the map is keyed by app id. Windows without an app id aren't in the
    // map, so their identifiers give an empty string too.
    for (const auto& [appId, known] : applicationByAppId_) {
        if (known == application) {
            return appId;
        }
    }
    return {};
}

Rect WaylandSession::frameOf(const WaylandToplevel& toplevel) const {
    const WaylandOutput* output = nullptr;
    // Takes the first entered output that the connection knows, and passes over those it doesn't.
    for (wl_output* entered : toplevel.outputs) {
        if ((output = connection_->output(entered))) {
            break;
        }
    }
    if (!output && !connection_->outputs().empty()) {
        output = &connection_->outputs().front();
    }
    if (!output || output->modeSize.width <= 0 || output->modeSize.height <= 0) {
        return frameWithoutOutput;
    }
    // The mode is in physical pixels, the frame in logical ones: 3840 by 2160 at scale 2 gives
    // 1920 by 1080. A scale below 1 counts as 1, which also rules out a division by zero.
    const double scale = std::max(1, output->scale);
    return {output->position, {output->modeSize.width / scale, output->modeSize.height / scale}};
}

void WaylandSession::requestActivation(WindowIdentifier window) {
    const Record* record = recordOf(window);
    if (!record) {
        return;
    }
    if (!connection_->seat()) {
        log.error("cannot activate window %u: the Wayland compositor offers no seat", window);
        return;
    }
    if (record->toplevel.minimized) {
        zwlr_foreign_toplevel_handle_v1_unset_minimized(record->handle);
    }
    zwlr_foreign_toplevel_handle_v1_activate(record->handle, connection_->seat());
    // Lets `mainWindowOf` name this window before the compositor answers; the next activation
    // clears it.
    requestedWindow_ = window;
    connection_->flush();
}

void WaylandSession::requestMinimize(WindowIdentifier window) {
    if (const Record* record = recordOf(window)) {
        zwlr_foreign_toplevel_handle_v1_set_minimized(record->handle);
        connection_->flush();
    }
}

// Only asks: the record stays until the compositor's `closed` event, as the client may refuse or
// put up a dialog first.
void WaylandSession::requestClose(WindowIdentifier window) {
    if (const Record* record = recordOf(window)) {
        zwlr_foreign_toplevel_handle_v1_close(record->handle);
        connection_->flush();
    }
}

} // namespace wendlo
