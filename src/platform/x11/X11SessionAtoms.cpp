/*
 * Interns the listed names on the X server and hands the atoms out by position: first to the named
 * fields, then to the table of window types. The name list, the field list and the type list are
 * therefore parallel and must be changed together.
 */
#include "platform/x11/X11SessionAtoms.h"

#include "platform/x11/XcbReply.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace wendlo {

X11SessionAtoms::X11SessionAtoms(X11Connection& connection) {
    // The order is what ties a name to its use: the first 21 names belong to the fields assigned
    // below, the last 14 to the window types. A name inserted in one list alone shifts every later
    // atom to the wrong place, and the compiler does not notice.
    constexpr std::array names{"_NET_CLIENT_LIST",
                               "_NET_CLIENT_LIST_STACKING",
                               "_NET_ACTIVE_WINDOW",
                               "_NET_CURRENT_DESKTOP",
                               "_NET_SUPPORTING_WM_CHECK",
                               "_NET_SUPPORTED",
                               "UTF8_STRING",
                               "_NET_WM_NAME",
                               "_NET_WM_PID",
                               "WM_STATE",
                               "_NET_WM_STATE",
                               "_NET_WM_STATE_HIDDEN",
                               "_NET_WM_STATE_MODAL",
                               "_NET_WM_STATE_SKIP_TASKBAR",
                               "_NET_WM_DESKTOP",
                               "_NET_WM_WINDOW_OPACITY",
                               "_NET_WM_WINDOW_TYPE",
                               "WM_CHANGE_STATE",
                               "_NET_RESTACK_WINDOW",
                               "WM_PROTOCOLS",
                               "WM_TAKE_FOCUS",
                               "_NET_WM_WINDOW_TYPE_NORMAL",
                               "_NET_WM_WINDOW_TYPE_DIALOG",
                               "_NET_WM_WINDOW_TYPE_UTILITY",
                               "_NET_WM_WINDOW_TYPE_TOOLBAR",
                               "_NET_WM_WINDOW_TYPE_MENU",
                               "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                               "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                               "_NET_WM_WINDOW_TYPE_SPLASH",
                               "_NET_WM_WINDOW_TYPE_DOCK",
                               "_NET_WM_WINDOW_TYPE_DESKTOP",
                               "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                               "_NET_WM_WINDOW_TYPE_TOOLTIP",
                               "_NET_WM_WINDOW_TYPE_COMBO",
                               "_NET_WM_WINDOW_TYPE_DND"};
    // One round trip for all of them.
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies;
    // Only sends the requests. Waiting for each reply inside this loop would cost a round trip per
    // name. The 0 passed is only_if_exists, so the server creates an atom it does not know yet.
    for (std::size_t index = 0; index < names.size(); ++index) {
        cookies[index] = xcb_intern_atom(
            connection.connection(), 0,
            static_cast<std::uint16_t>(std::char_traits<char>::length(names[index])), names[index]);
    }
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t index = 0; index < names.size(); ++index) {
        XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection.connection(), cookies[index], nullptr));
        // A failed reply still fills its slot, which keeps the later positions aligned.
        atoms[index] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    std::size_t next = 0;
    // Takes atoms 0 to 20: clientList gets slot 0, netWmName slot 7 and wmTakeFocus slot 20, which
    // leaves next at 21 for the types.
    for (xcb_atom_t* field :
         {&clientList, &clientListStacking, &activeWindow, &currentDesktop,   &supportingWmCheck,
          &supported,  &utf8String,         &netWmName,    &netWmPid,         &wmState,
          &netWmState, &stateHidden,        &stateModal,   &stateSkipTaskbar, &netWmDesktop,
          &opacity,    &windowType,         &changeState,  &restackWindow,    &wmProtocols,
          &wmTakeFocus}) {
        *field = atoms[next++];
    }
    // Predefined by the X protocol, so it is not in the list of names.
    wmName = XCB_ATOM_WM_NAME;
    using Type = X11WindowType;
    // Continues from slot 21, _NET_WM_WINDOW_TYPE_NORMAL. The menu, dropdown menu, popup menu and
    // combo atoms all become Type::menu, and the last, DND, becomes Type::other.
    for (Type type : {Type::normal, Type::dialog, Type::utility, Type::toolbar, Type::menu, Type::menu,
                      Type::menu, Type::splash, Type::dock, Type::desktop, Type::notification, Type::tooltip,
                      Type::menu, Type::other}) {
        types.emplace_back(atoms[next++], type);
    }
}

} // namespace wendlo
