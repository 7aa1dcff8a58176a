/*
 * Runs a small Wayland server for tests on a background thread. The constructor opens a listening
 * socket, creates the windows, publishes two globals and starts the thread last; from then on the
 * bind callbacks and request handlers run on that thread. A request arrives with a handle
 * resource, whose user data leads to its Window and from there to the compositor. The minimise,
 * restore and activate handlers record the request, change the window and post its new state to
 * each of its handles. The recorded list is also read by the caller's thread, so a mutex guards
 * it.
 */
#include "FakeToplevelCompositor.h"

#include "platform/wayland/protocols/ForeignToplevelManagement.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server-core.h>

namespace wendlo::testing {

// One toplevel as the compositor keeps it, with the handle resources of the clients that bound the
// manager.
struct FakeToplevelCompositor::Window {
    FakeToplevelCompositor* compositor = nullptr;
    Toplevel toplevel;
    bool minimized = false;
    std::vector<wl_resource*> handles;
};

namespace {

// The requests of a handle, in the protocol's order, as libwayland-server calls them.
struct HandleRequests {
    // libwayland picks the entry by the request's opcode, its position counted from 0, so
    // reordering these members would send requests to the wrong handlers.
    void (*setMaximized)(wl_client*, wl_resource*);
    void (*unsetMaximized)(wl_client*, wl_resource*);
    void (*setMinimized)(wl_client*, wl_resource*);
    void (*unsetMinimized)(wl_client*, wl_resource*);
    void (*activate)(wl_client*, wl_resource*, wl_resource*);
    void (*close)(wl_client*, wl_resource*);
    void (*setRectangle)(wl_client*, wl_resource*, wl_resource*, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t);
    void (*destroy)(wl_client*, wl_resource*);
    void (*setFullscreen)(wl_client*, wl_resource*, wl_resource*);
    void (*unsetFullscreen)(wl_client*, wl_resource*);
};

struct ManagerRequests {
    void (*stop)(wl_client*, wl_resource*);
};

enum HandleEvent : std::uint32_t { title = 0, appId = 1, state = 4, done = 5 };

} // namespace

// The compositor's side of the requests, with access to its private parts.
struct FakeToplevelCompositorRequests {
    using Window = FakeToplevelCompositor::Window;
    static Window& windowOf(wl_resource* handle) {
        return *static_cast<Window*>(wl_resource_get_user_data(handle));
    }

    static void minimize(wl_client*, wl_resource* handle) {
        Window& window = windowOf(handle);
        // Recorded before the state goes out, so a client that has seen the new state finds the
        // request in requests().
        window.compositor->record("set_minimized " + window.toplevel.title);
        window.minimized = true;
        window.toplevel.activated = false;
        window.compositor->sendState(window);
    }
    static void restore(wl_client*, wl_resource* handle) {
        Window& window = windowOf(handle);
        window.compositor->record("unset_minimized " + window.toplevel.title);
        // Clears the minimised flag alone: a window that was minimised comes back inactive and
        // needs an activate of its own.
        window.minimized = false;
        window.compositor->sendState(window);
    }
    static void activate(wl_client*, wl_resource* handle, wl_resource*) {
        Window& window = windowOf(handle);
        window.compositor->record("activate " + window.toplevel.title);
        // The windows that lose activation are announced first, so a client hears of the loss
        // before the gain.
        for (const auto& other : window.compositor->windows_) {
            if (other.get() != &window && other->toplevel.activated) {
                other->toplevel.activated = false;
                window.compositor->sendState(*other);
            }
        }
        // A minimised window stays so: activation alone does not restore it here.
        window.toplevel.activated = !window.minimized;
        window.compositor->sendState(window);
    }
    // Requests without an effect still need a function, because libwayland aborts on a null entry.
    static void ignored(wl_client*, wl_resource*) {}
    static void destroy(wl_client*, wl_resource* handle) { wl_resource_destroy(handle); }

    static constexpr HandleRequests handle{
        ignored,
        ignored,
        minimize,
        restore,
        activate,
        ignored,
        [](wl_client*, wl_resource*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
        destroy,
        [](wl_client*, wl_resource*, wl_resource*) {},
        ignored,
    };
    static constexpr ManagerRequests manager{
        [](wl_client*, wl_resource* resource) {
            wl_resource_post_event(resource, 1); // finished
            wl_resource_destroy(resource);
        },
    };

    // Destructor of a handle resource, run on a destroy request and when its client goes; without
    // it sendState would post to a freed resource.
    static void forgetHandle(wl_resource* handle) { std::erase(windowOf(handle).handles, handle); }
};

FakeToplevelCompositor::FakeToplevelCompositor(std::vector<Toplevel> toplevels) {
    folder_ = (std::filesystem::temp_directory_path() / "wendlo-fake-compositor.XXXXXX").string();
    // mkdtemp rewrites the six X in place, so folder_ then holds the real path. When it fails, the
    // emptied name tells the destructor that there is no folder to remove.
    if (!::mkdtemp(folder_.data())) {
        folder_.clear();
        return;
    }
    const std::string path = folder_ + "/wayland-fake";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listening, 8) != 0) {
        if (listening >= 0) {
            ::close(listening);
        }
        return;
    }
    display_ = wl_display_create();
    // On success the display owns the descriptor and closes it; on failure it is still this
    // function's to close.
    if (wl_display_add_socket_fd(display_, listening) != 0) {
        ::close(listening);
        return;
    }
    // windows_ does not change after this loop, so the server thread can walk it without a lock.
    // The unique_ptr keeps each Window at a fixed address for the resources that point to it.
    for (Toplevel& toplevel : toplevels) {
        auto window = std::make_unique<Window>();
        window->compositor = this;
        window->toplevel = std::move(toplevel);
        windows_.push_back(std::move(window));
    }
    wl_global_create(display_, &zwlr_foreign_toplevel_manager_v1_interface, 3, this, bindManager);
    wl_global_create(display_, &wl_seat_interface, 2, this, bindSeat);
    socketPath_ = path;
    thread_ = std::thread([this] {
        wl_event_loop* loop = wl_display_get_event_loop(display_);
        while (running_) {
            // Waits at most 20 ms for work, so the thread soon notices running_ going false.
            // Events posted by the handlers sit in the clients' buffers until the flush that
            // follows.
            wl_event_loop_dispatch(loop, 20);
            wl_display_flush_clients(display_);
        }
    });
}

FakeToplevelCompositor::~FakeToplevelCompositor() {
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (display_) {
        // The thread is joined by now, so nothing else uses the display. Destroying the clients
        // runs forgetHandle, which needs windows_; the members outlive the destructor's body.
        wl_display_destroy_clients(display_);
        wl_display_destroy(display_);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::vector<std::string> FakeToplevelCompositor::requests() const {
    const std::lock_guard lock(requestsMutex_);
    return requests_;
}

void FakeToplevelCompositor::record(std::string request) {
    const std::lock_guard lock(requestsMutex_);
    requests_.push_back(std::move(request));
}

void FakeToplevelCompositor::sendState(Window& window) {
    wl_array states;
    wl_array_init(&states);
    const auto add = [&](ForeignToplevelState state) {
        *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) = std::uint32_t(state);
    };
    if (window.toplevel.activated) {
        add(ForeignToplevelState::activated);
    }
    if (window.minimized) {
        add(ForeignToplevelState::minimized);
    }
    // Posting copies the array into the message, so one array serves all handles. An empty one is
    // sent too: a window neither active nor minimised has no entries, which is how a client learns
    // that it was restored.
    for (wl_resource* handle : window.handles) {
        wl_resource_post_event(handle, HandleEvent::state, &states);
        wl_resource_post_event(handle, HandleEvent::done);
    }
    wl_array_release(&states);
}

void FakeToplevelCompositor::bindManager(wl_client* client, void* data, std::uint32_t version,
                                         std::uint32_t id) {
    auto& compositor = *static_cast<FakeToplevelCompositor*>(data);
    wl_resource* manager =
        wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface, int(version), id);
    wl_resource_set_implementation(manager, &FakeToplevelCompositorRequests::manager, &compositor, nullptr);
    for (const auto& window : compositor.windows_) {
        // Id 0 lets the server allocate the id. The toplevel event must come before the title,
        // since it introduces the new handle to the client.
        wl_resource* handle =
            wl_resource_create(client, &zwlr_foreign_toplevel_handle_v1_interface, int(version), 0);
        wl_resource_set_implementation(handle, &FakeToplevelCompositorRequests::handle, window.get(),
                                       FakeToplevelCompositorRequests::forgetHandle);
        window->handles.push_back(handle);
        wl_resource_post_event(manager, 0, handle); // toplevel
        wl_resource_post_event(handle, HandleEvent::title, window->toplevel.title.c_str());
        wl_resource_post_event(handle, HandleEvent::appId, window->toplevel.appId.c_str());
    }
    for (const auto& window : compositor.windows_) {
        compositor.sendState(*window);
    }
}

void FakeToplevelCompositor::bindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    // The client sends nothing on the seat but names it in activate.
    wl_resource* seat = wl_resource_create(client, &wl_seat_interface, int(version), id);
    wl_resource_set_implementation(seat, nullptr, nullptr, nullptr);
    wl_resource_post_event(seat, 0, 0u); // capabilities: none
}

} // namespace wendlo::testing
