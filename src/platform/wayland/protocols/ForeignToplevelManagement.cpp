/*
 * Describes the two foreign-toplevel interfaces to libwayland as constant tables, where each
 * message has a name, a signature and a pointer into one shared array of argument interfaces. The
 * header's requests and listeners rest on these tables, because libwayland finds a message by its
 * position in them. Rows must therefore keep the protocol's order, and each offset must suit its
 * message's signature.
 */
#include "platform/wayland/protocols/ForeignToplevelManagement.h"

namespace wendlo {

namespace {

// The interfaces of the messages' object arguments, each message's run starting at its offset;
// plain arguments (strings, integers, arrays) have none.
const wl_interface* argumentInterfaces[] = {
    // 0–3: none (requests without arguments, and set_rectangle's four integers)
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    // 4: manager.toplevel
    &zwlr_foreign_toplevel_handle_v1_interface,
    // 5: handle.activate
    &wl_seat_interface,
    // 6–10: handle.set_rectangle
    &wl_surface_interface,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    // 11: handle.set_fullscreen, handle.output_enter, handle.output_leave
    &wl_output_interface,
    // 12: handle.parent
    &zwlr_foreign_toplevel_handle_v1_interface,
};

const wl_message managerRequests[] = {
    {"stop", "", argumentInterfaces + 0},
};

// For the "n" argument libwayland creates the handle's proxy itself, with the interface found at
// offset 4.
const wl_message managerEvents[] = {
    {"toplevel", "n", argumentInterfaces + 4},
    {"finished", "", argumentInterfaces + 0},
};

// The opcode is the position in reading order across both columns, from 0: activate is 4, close 5,
// destroy 7, as the header sends them.
const wl_message handleRequests[] = {
    {"set_maximized", "", argumentInterfaces + 0},      {"unset_maximized", "", argumentInterfaces + 0},
    {"set_minimized", "", argumentInterfaces + 0},      {"unset_minimized", "", argumentInterfaces + 0},
    {"activate", "o", argumentInterfaces + 5},          {"close", "", argumentInterfaces + 0},
    {"set_rectangle", "oiiii", argumentInterfaces + 6}, {"destroy", "", argumentInterfaces + 0},
    {"set_fullscreen", "2?o", argumentInterfaces + 11}, {"unset_fullscreen", "2", argumentInterfaces + 0},
};

// The handle listener's members stand in this same order; moving a row here alone would call the
// wrong handler.
const wl_message handleEvents[] = {
    {"title", "s", argumentInterfaces + 0},         {"app_id", "s", argumentInterfaces + 0},
    {"output_enter", "o", argumentInterfaces + 11}, {"output_leave", "o", argumentInterfaces + 11},
    {"state", "a", argumentInterfaces + 0},         {"done", "", argumentInterfaces + 0},
    {"closed", "", argumentInterfaces + 0},         {"parent", "3?o", argumentInterfaces + 12},
};

} // namespace

const wl_interface zwlr_foreign_toplevel_manager_v1_interface = {
    "zwlr_foreign_toplevel_manager_v1", 3, 1, managerRequests, 2, managerEvents,
};

const wl_interface zwlr_foreign_toplevel_handle_v1_interface = {
    "zwlr_foreign_toplevel_handle_v1", 3, 10, handleRequests, 8, handleEvents,
};

} // namespace wendlo
