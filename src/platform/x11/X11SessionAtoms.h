#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowClassification.h"

#include <utility>
#include <vector>

namespace wendlo {

// The atoms the session's pieces read and send (EWMH and ICCCM), interned together in one round trip
// when the session opens; an atom the server cannot intern is XCB_ATOM_NONE.
struct X11SessionAtoms {
    xcb_atom_t clientList, clientListStacking, activeWindow, currentDesktop, supportingWmCheck, supported,
        wmName, utf8String, netWmName, netWmPid, wmState, netWmState, stateHidden, stateModal,
        stateSkipTaskbar, netWmDesktop, opacity, windowType, changeState, restackWindow, wmProtocols,
        wmTakeFocus;
    // The window types this program tells apart, by atom; several atoms can name one type.
    std::vector<std::pair<xcb_atom_t, X11WindowType>> types;

    explicit X11SessionAtoms(X11Connection& connection);
};

} // namespace wendlo
