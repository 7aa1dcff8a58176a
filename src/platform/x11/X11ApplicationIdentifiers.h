#pragma once

#include "platform/AccessibilityElement.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

namespace wendlo {

struct X11Client;

// Which application a client window belongs to, as the engine names applications (it calls them
// process identifiers). The program's own windows are its own application, with its process id as the
// engine's enumeration expects: they are the windows of the program's own connections, told by the
// resource base in each window's id, which the server gives each connection, so that no window can
// claim it. Every other window is its WM_CLASS class's (the instance when there is no class), shared
// by every process of that class and never by two classes; without WM_CLASS, its process's, else its
// client connection's.
class X11ApplicationIdentifiers {
public:
    // `resourceIdMask`: the part of a window id a connection chooses (the server's setup says which).
    X11ApplicationIdentifiers(ProcessIdentifier ownApplicationIdentifier, std::uint32_t resourceIdMask);

    ProcessIdentifier ownApplicationIdentifier() const { return ownApplicationIdentifier_; }
    // The windows of the connection with `resourceBase` are the program's own from now on; one it made
    // before keeps the application it was given.
    void addOwnResourceBase(std::uint32_t resourceBase);
    bool isOwnWindow(xcb_window_t window) const;

    // The same answer for every window of one application, for as long as the program runs.
    ProcessIdentifier applicationOf(const X11Client& client);

private:
    std::uint32_t resourceBaseOf(xcb_window_t window) const { return window & ~resourceIdMask_; }

    ProcessIdentifier ownApplicationIdentifier_;
    std::uint32_t resourceIdMask_;
    std::vector<std::uint32_t> ownResourceBases_;
    std::unordered_map<std::string, ProcessIdentifier> applicationByKey_;
    ProcessIdentifier nextApplicationIdentifier_;
};

} // namespace wendlo
