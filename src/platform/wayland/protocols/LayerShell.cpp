/*
 * Sends the layer shell's requests and describes both of its interfaces to libwayland, which
 * encodes and decodes messages by these tables. A client gets a layer surface from the shell, adds
 * its listener, sets size, anchors and the rest through one shared send helper, and answers
 * configure events with their serial. Opcodes are positions in the request tables, so the enums
 * and the tables must change together.
 */
#include "platform/wayland/protocols/LayerShell.h"

#include <wayland-client-protocol.h>

namespace wendlo::layershell {

namespace {

// The argument types of each message, in the order of its signature's object and new_id arguments
// (null for the others). xdg_popup, get_popup's argument, is never sent and left untyped.
const wl_interface* getLayerSurfaceTypes[] = {&surfaceInterface, &wl_surface_interface, &wl_output_interface,
                                              nullptr, nullptr};
// Entries go by argument position, so the array must be as long as the longest signature that uses
// it: four, for set_margin's "iiii".
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};

// Signatures: n new_id, o object (? nullable), u uint, i int, s string; a leading number is the
// version that added the message.
const wl_message shellRequests[] = {
    {"get_layer_surface", "no?ous", getLayerSurfaceTypes},
    {"destroy", "3", noTypes},
};

const wl_message surfaceRequests[] = {
    {"set_size", "uu", noTypes},
    {"set_anchor", "u", noTypes},
    {"set_exclusive_zone", "i", noTypes},
    {"set_margin", "iiii", noTypes},
    {"set_keyboard_interactivity", "u", noTypes},
    {"get_popup", "o", noTypes},
    {"ack_configure", "u", noTypes},
    {"destroy", "", noTypes},
    {"set_layer", "2u", noTypes},
};

const wl_message surfaceEvents[] = {
    {"configure", "uuu", noTypes},
    {"closed", "", noTypes},
};

enum ShellRequest : std::uint32_t { getLayerSurfaceOpcode = 0, destroyShellOpcode = 1 };
// The values jump from 4 to 6 because row 5 of surfaceRequests, get_popup, is not sent.
enum SurfaceRequest : std::uint32_t {
    setSizeOpcode = 0,
    setAnchorOpcode = 1,
    setExclusiveZoneOpcode = 2,
    setMarginOpcode = 3,
    setKeyboardInteractivityOpcode = 4,
    ackConfigureOpcode = 6,
    destroySurfaceOpcode = 7,
};

wl_proxy* proxy(zwlr_layer_surface_v1* surface) {
    return reinterpret_cast<wl_proxy*>(surface);
}

// The arguments travel as C varargs, which the compiler checks against no signature: callers must
// pass exactly the 32-bit values the opcode's row lists, in its order.
void send(zwlr_layer_surface_v1* surface, std::uint32_t opcode, auto... arguments) {
    wl_proxy_marshal_flags(proxy(surface), opcode, nullptr, wl_proxy_get_version(proxy(surface)), 0,
                           arguments...);
}

} // namespace

const wl_interface shellInterface = {
    "zwlr_layer_shell_v1", static_cast<int>(version), 2, shellRequests, 0, nullptr};
const wl_interface surfaceInterface = {
    "zwlr_layer_surface_v1", static_cast<int>(version), 9, surfaceRequests, 2, surfaceEvents};

zwlr_layer_surface_v1* getLayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
                                       Layer layer, const char* nameSpace) {
    auto* shellProxy = reinterpret_cast<wl_proxy*>(shell);
    // The null holds the place of the new_id, which libwayland fills in for the proxy it creates
    // and returns; that proxy gets the shell's version.
    return reinterpret_cast<zwlr_layer_surface_v1*>(wl_proxy_marshal_flags(
        shellProxy, getLayerSurfaceOpcode, &surfaceInterface, wl_proxy_get_version(shellProxy), 0, nullptr,
        surface, output, static_cast<std::uint32_t>(layer), nameSpace));
}

void destroyShell(zwlr_layer_shell_v1* shell) {
    auto* shellProxy = reinterpret_cast<wl_proxy*>(shell);
    // A shell bound at version 2 has no destroy request, and sending one would be a protocol
    // error, so there only the local proxy is freed.
    if (wl_proxy_get_version(shellProxy) >= 3) {
        wl_proxy_marshal_flags(shellProxy, destroyShellOpcode, nullptr, wl_proxy_get_version(shellProxy),
                               WL_MARSHAL_FLAG_DESTROY);
        return;
    }
    wl_proxy_destroy(shellProxy);
}

// Keeps the listener's address, not a copy, so the listener must outlive the surface's proxy.
int addSurfaceListener(zwlr_layer_surface_v1* surface, const SurfaceListener* listener, void* data) {
    // libwayland calls the listener's members as the events' handlers, in the order of the events.
    return wl_proxy_add_listener(
        proxy(surface), reinterpret_cast<void (**)(void)>(const_cast<SurfaceListener*>(listener)), data);
}

void setSize(zwlr_layer_surface_v1* surface, std::uint32_t width, std::uint32_t height) {
    send(surface, setSizeOpcode, width, height);
}

// The bits combine: top, left and right together are 1 + 4 + 8 = 13.
void setAnchor(zwlr_layer_surface_v1* surface, std::uint32_t anchor) {
    send(surface, setAnchorOpcode, anchor);
}

void setExclusiveZone(zwlr_layer_surface_v1* surface, std::int32_t zone) {
    send(surface, setExclusiveZoneOpcode, zone);
}

// All four values have one type, so a swapped pair would still compile; the order is clockwise
// from the top.
void setMargin(zwlr_layer_surface_v1* surface, std::int32_t top, std::int32_t right, std::int32_t bottom,
               std::int32_t left) {
    send(surface, setMarginOpcode, top, right, bottom, left);
}

void setKeyboardInteractivity(zwlr_layer_surface_v1* surface, KeyboardInteractivity interactivity) {
    send(surface, setKeyboardInteractivityOpcode, static_cast<std::uint32_t>(interactivity));
}

void ackConfigure(zwlr_layer_surface_v1* surface, std::uint32_t serial) {
    send(surface, ackConfigureOpcode, serial);
}

// The flag frees the proxy with the request, so the pointer must not be used afterwards; the
// wl_surface is not destroyed here.
void destroySurface(zwlr_layer_surface_v1* surface) {
    wl_proxy_marshal_flags(proxy(surface), destroySurfaceOpcode, nullptr,
                           wl_proxy_get_version(proxy(surface)), WL_MARSHAL_FLAG_DESTROY);
}

} // namespace wendlo::layershell
