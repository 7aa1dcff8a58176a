#pragma once

// The client side of the wlroots foreign-toplevel management protocol
// (zwlr_foreign_toplevel_management_unstable_v1, version 3), written from its published description:
// the interface tables libwayland-client marshals with, the requests the program sends and the
// listeners of the events it reads. A compositor that offers the manager announces every toplevel
// window (of every client) with a handle, and takes requests on it to activate, minimise, restore,
// maximise and close the window.
//
// The names follow the protocol's own, as generated client code would, inside our namespace.

#include <cstdint>
#include <wayland-client.h>

namespace wendlo {

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

extern const wl_interface zwlr_foreign_toplevel_manager_v1_interface;
extern const wl_interface zwlr_foreign_toplevel_handle_v1_interface;

// The highest version these definitions know.
inline constexpr std::uint32_t foreignToplevelManagerVersion = 3;

// The handle's `state` event carries an array of these (32-bit each).
enum class ForeignToplevelState : std::uint32_t {
    maximized = 0,
    minimized = 1,
    activated = 2,
    fullscreen = 3, // since version 2
};

struct zwlr_foreign_toplevel_manager_v1_listener {
    // A toplevel was created; its title, app id, outputs and states follow on the handle, then `done`.
    void (*toplevel)(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                     zwlr_foreign_toplevel_handle_v1* toplevel);
    // The compositor sends nothing more; the manager is gone on its side and is to be destroyed here.
    void (*finished)(void* data, zwlr_foreign_toplevel_manager_v1* manager);
};

struct zwlr_foreign_toplevel_handle_v1_listener {
    void (*title)(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title);
    void (*app_id)(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId);
    void (*output_enter)(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_output* output);
    void (*output_leave)(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_output* output);
    // Every state the toplevel is in now (ForeignToplevelState values).
    void (*state)(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states);
    // The changes sent since the last `done` form one consistent update.
    void (*done)(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    // The toplevel is gone; the handle receives nothing more and is to be destroyed.
    void (*closed)(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    // Since version 3: the toplevel's parent, or none.
    void (*parent)(void* data, zwlr_foreign_toplevel_handle_v1* handle,
                   zwlr_foreign_toplevel_handle_v1* parent);
};

inline int addForeignToplevelManagerListener(zwlr_foreign_toplevel_manager_v1* manager,
                                             const zwlr_foreign_toplevel_manager_v1_listener* listener,
                                             void* data) {
    return wl_proxy_add_listener(
        reinterpret_cast<wl_proxy*>(manager),
        reinterpret_cast<void (**)(void)>(const_cast<zwlr_foreign_toplevel_manager_v1_listener*>(listener)),
        data);
}

inline int addForeignToplevelHandleListener(zwlr_foreign_toplevel_handle_v1* handle,
                                            const zwlr_foreign_toplevel_handle_v1_listener* listener,
                                            void* data) {
    return wl_proxy_add_listener(
        reinterpret_cast<wl_proxy*>(handle),
        reinterpret_cast<void (**)(void)>(const_cast<zwlr_foreign_toplevel_handle_v1_listener*>(listener)),
        data);
}

// A request without arguments, by its opcode in the protocol.
inline void sendForeignToplevelRequest(void* proxy, std::uint32_t opcode, std::uint32_t flags = 0) {
    auto* object = static_cast<wl_proxy*>(proxy);
    wl_proxy_marshal_flags(object, opcode, nullptr, wl_proxy_get_version(object), flags);
}

// Asks for no more toplevels; the compositor answers with `finished`.
inline void zwlr_foreign_toplevel_manager_v1_stop(zwlr_foreign_toplevel_manager_v1* manager) {
    sendForeignToplevelRequest(manager, 0);
}

inline void zwlr_foreign_toplevel_handle_v1_set_maximized(zwlr_foreign_toplevel_handle_v1* handle) {
    sendForeignToplevelRequest(handle, 0);
}
inline void zwlr_foreign_toplevel_handle_v1_unset_maximized(zwlr_foreign_toplevel_handle_v1* handle) {
    sendForeignToplevelRequest(handle, 1);
}
inline void zwlr_foreign_toplevel_handle_v1_set_minimized(zwlr_foreign_toplevel_handle_v1* handle) {
    sendForeignToplevelRequest(handle, 2);
}
inline void zwlr_foreign_toplevel_handle_v1_unset_minimized(zwlr_foreign_toplevel_handle_v1* handle) {
    sendForeignToplevelRequest(handle, 3);
}
// Activation needs the seat whose focus moves.
inline void zwlr_foreign_toplevel_handle_v1_activate(zwlr_foreign_toplevel_handle_v1* handle, wl_seat* seat) {
    auto* object = reinterpret_cast<wl_proxy*>(handle);
    wl_proxy_marshal_flags(object, 4, nullptr, wl_proxy_get_version(object), 0, seat);
}
inline void zwlr_foreign_toplevel_handle_v1_close(zwlr_foreign_toplevel_handle_v1* handle) {
    sendForeignToplevelRequest(handle, 5);
}
// Destroys the proxy too.
inline void zwlr_foreign_toplevel_handle_v1_destroy(zwlr_foreign_toplevel_handle_v1* handle) {
    sendForeignToplevelRequest(handle, 7, WL_MARSHAL_FLAG_DESTROY);
}

} // namespace wendlo
