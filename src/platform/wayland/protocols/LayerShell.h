#pragma once

#include <cstdint>
#include <wayland-client-core.h>

struct wl_output;
struct wl_surface;

// The client side of the wlr layer shell (zwlr_layer_shell_v1, zwlr_layer_surface_v1, version 4), which
// wlroots compositors (sway, labwc, river, wayfire, Hyprland) offer to put a surface above every
// window (the overlay layer) with the keyboard to itself. Debian packages no description of the
// protocol to generate this from, so the interface tables and the requests the program sends are
// written out here, by the protocol's published definition: names, argument signatures, opcodes.
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace wendlo::layershell {

// The version this program speaks: keyboard interactivity "on demand" came with 4, nothing it uses
// came later.
inline constexpr std::uint32_t version = 4;

extern const wl_interface shellInterface;   // "zwlr_layer_shell_v1"
extern const wl_interface surfaceInterface; // "zwlr_layer_surface_v1"

enum class Layer : std::uint32_t { background = 0, bottom = 1, top = 2, overlay = 3 };

// Bits of set_anchor; none anchors the surface at the output's centre.
namespace Anchor {
inline constexpr std::uint32_t top = 1;
inline constexpr std::uint32_t bottom = 2;
inline constexpr std::uint32_t left = 4;
inline constexpr std::uint32_t right = 8;
} // namespace Anchor

enum class KeyboardInteractivity : std::uint32_t { none = 0, exclusive = 1, onDemand = 2 };

// The events of a layer surface: the size the compositor gives it (0 where the client's own goes),
// to acknowledge before the next buffer, and its closing by the compositor (an output gone).
struct SurfaceListener {
    void (*configure)(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                      std::uint32_t height);
    void (*closed)(void* data, zwlr_layer_surface_v1* surface);
};

// zwlr_layer_shell_v1.get_layer_surface: `output` may be null (the compositor chooses, usually the one
// with the focus); `nameSpace` tells the compositor what the surface is for.
zwlr_layer_surface_v1* getLayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
                                       Layer layer, const char* nameSpace);
// zwlr_layer_shell_v1.destroy (version 3 on; before that the proxy is only forgotten).
void destroyShell(zwlr_layer_shell_v1* shell);

int addSurfaceListener(zwlr_layer_surface_v1* surface, const SurfaceListener* listener, void* data);
void setSize(zwlr_layer_surface_v1* surface, std::uint32_t width, std::uint32_t height);
void setAnchor(zwlr_layer_surface_v1* surface, std::uint32_t anchor);
void setExclusiveZone(zwlr_layer_surface_v1* surface, std::int32_t zone);
void setMargin(zwlr_layer_surface_v1* surface, std::int32_t top, std::int32_t right, std::int32_t bottom,
               std::int32_t left);
void setKeyboardInteractivity(zwlr_layer_surface_v1* surface, KeyboardInteractivity interactivity);
void ackConfigure(zwlr_layer_surface_v1* surface, std::uint32_t serial);
void destroySurface(zwlr_layer_surface_v1* surface);

} // namespace wendlo::layershell
