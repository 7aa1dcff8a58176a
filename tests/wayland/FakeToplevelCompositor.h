#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_display;
struct wl_client;

namespace wendlo::testing {

// A compositor of the tests' own, for what sway cannot show: it offers only a seat and the
// foreign-toplevel manager (so a program finds the rest missing), announces the toplevels it is
// given, and carries out what a client asks of them as a compositor with a minimised state would:
// `set_minimized` minimises (and deactivates), `unset_minimized` restores, `activate` activates the
// window and deactivates the others, each answered with the new states and `done`. It records every
// request in order ("activate second"). It runs libwayland-server on a thread of its own, listening on
// a socket in a private folder, until it is destroyed.
class FakeToplevelCompositor {
public:
    struct Toplevel {
        std::string title;
        std::string appId;
        bool activated = false;
    };
    explicit FakeToplevelCompositor(std::vector<Toplevel> toplevels);
    ~FakeToplevelCompositor();

    // The socket's absolute path (for WAYLAND_DISPLAY); empty when the compositor could not start.
    const std::string& socketPath() const { return socketPath_; }
    // The requests received so far, in order.
    std::vector<std::string> requests() const;

    struct Window;

private:
    friend struct FakeToplevelCompositorRequests;
    static void bindManager(::wl_client* client, void* data, std::uint32_t version, std::uint32_t id);
    static void bindSeat(::wl_client* client, void* data, std::uint32_t version, std::uint32_t id);
    void record(std::string request);
    void sendState(Window& window);

    wl_display* display_ = nullptr;
    std::string folder_;
    std::string socketPath_;
    std::vector<std::unique_ptr<Window>> windows_;
    mutable std::mutex requestsMutex_;
    std::vector<std::string> requests_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace wendlo::testing
