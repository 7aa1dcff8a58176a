/*
 * Turns what the server says of a window into an X11Client. A full read sends its requests in one
 * batch, collects the replies and decodes most properties through apply, the same function that
 * later takes in single property changes, so both paths decode a value alike. The process is
 * resolved after that, and the application identifier last, from the client as filled so far. The
 * functions keep no state between calls beyond the shared connection, atoms and application
 * identifiers.
 */
#include "platform/x11/X11ClientReader.h"

#include "platform/x11/XcbReply.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <xcb/res.h>

namespace wendlo {

namespace {

constexpr xcb_window_t noWindow = 0;
// Property changes cover names, states and hints; structure events cover the window's own moves,
// reparenting and destruction.
constexpr std::uint32_t clientEventMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

} // namespace

X11ClientReader::X11ClientReader(std::shared_ptr<X11Connection> connection,
                                 std::shared_ptr<const X11SessionAtoms> atoms,
                                 std::shared_ptr<X11ApplicationIdentifiers> applications)
    : connection_(std::move(connection)), atoms_(std::move(atoms)), applications_(std::move(applications)) {}

// The same twelve atoms that read requests. A further property needs an entry in both lists and a
// branch in apply, or its later changes go unnoticed.
bool X11ClientReader::isClientProperty(xcb_atom_t property) const {
    const X11SessionAtoms& atoms = *atoms_;
    return property == atoms.netWmName || property == atoms.wmName || property == XCB_ATOM_WM_CLASS ||
           property == atoms.windowType || property == XCB_ATOM_WM_TRANSIENT_FOR ||
           property == atoms.wmState || property == atoms.netWmState || property == atoms.netWmDesktop ||
           property == atoms.opacity || property == atoms.netWmPid || property == XCB_ATOM_WM_HINTS ||
           property == atoms.wmProtocols;
}

// Each call decodes one property and leaves the fields of the others alone; a property without a
// branch changes nothing. The two name branches may wait for the server, as each has to look at
// the other name to settle the title.
void X11ClientReader::apply(X11Client& client, xcb_atom_t property,
                            const std::optional<X11PropertyValue>& value) {
    const X11SessionAtoms& atoms = *atoms_;
    if (property == atoms.netWmName) {
        // Only 8-bit data counts as text here; with anything else, or after a deletion, the legacy
        // name is fetched.
        if (value && value->format == 8) {
            client.title = value->text();
        } else if (auto legacy = connection_->property(client.window, atoms.wmName)) {
            client.title = legacy->text();
        }
    } else if (property == atoms.wmName) {
        // _NET_WM_NAME wins while it exists.
        if (!connection_->property(client.window, atoms.netWmName)) {
            client.title = value ? value->text() : std::string();
        }
    } else if (property == XCB_ATOM_WM_CLASS) {
        // WM_CLASS holds two strings, instance before class: "xterm" then "XTerm" gives
        // instanceName "xterm" and className "XTerm". A missing string leaves its field empty.
        const auto names = value ? value->texts() : std::vector<std::string>{};
        client.instanceName = names.size() > 0 ? names[0] : std::string();
        client.className = names.size() > 1 ? names[1] : std::string();
    } else if (property == atoms.windowType) {
        // Reset first, so that a deleted property, or a list of unknown atoms only, ends as a
        // normal window without an explicit type. With an unknown atom followed by a known one,
        // the loop passes over the first and takes the second.
        client.properties.type = X11WindowType::normal;
        client.hasExplicitType = false;
        // The first type this program knows wins, as the list is in order of preference.
        for (const std::uint32_t atom : value ? value->items32() : std::vector<std::uint32_t>{}) {
            const auto known = std::find_if(atoms.types.begin(), atoms.types.end(),
                                            [atom](const auto& entry) { return entry.first == atom; });
            if (known != atoms.types.end()) {
                client.properties.type = known->second;
                client.hasExplicitType = true;
                break;
            }
        }
    } else if (property == XCB_ATOM_WM_TRANSIENT_FOR) {
        client.properties.transientFor = value ? value->firstItem32().value_or(noWindow) : noWindow;
    } else if (property == atoms.wmState) {
        // A missing WM_STATE is handed on as 0, the value ICCCM gives to the withdrawn state.
        client.properties.managedState =
            managedStateFromProperty(value ? value->firstItem32().value_or(0) : 0);
    } else if (property == atoms.netWmState) {
        const auto states = value ? value->items32() : std::vector<std::uint32_t>{};
        const auto has = [&](xcb_atom_t state) {
            return std::find(states.begin(), states.end(), state) != states.end();
        };
        // The property carries the whole set, so the states are rebuilt from empty; adding alone
        // would keep a state the window has left.
        client.properties.states = {};
        for (const auto& [atom, state] : {std::pair{atoms.stateHidden, X11WindowState::hidden},
                                          std::pair{atoms.stateModal, X11WindowState::modal},
                                          std::pair{atoms.stateSkipTaskbar, X11WindowState::skipTaskbar}}) {
            if (has(atom)) {
                client.properties.states.insert(state);
            }
        }
    } else if (property == atoms.netWmDesktop) {
        client.properties.desktop = value ? value->firstItem32().value_or(0) : 0;
    } else if (property == XCB_ATOM_WM_HINTS) {
        // The first field holds flags, the second the input value, which counts only if its flag
        // is set. Flags 3 with input 0 give false; flags 2 give no value, which stays distinct
        // from false.
        constexpr std::uint32_t inputHint = 1;
        const std::vector<std::uint32_t> fields = value ? value->items32() : std::vector<std::uint32_t>{};
        client.properties.inputHint = fields.size() >= 2 && (fields[0] & inputHint)
                                          ? std::optional<bool>(fields[1] != 0)
                                          : std::nullopt;
    } else if (property == atoms.wmProtocols) {
        const std::vector<std::uint32_t> names = value ? value->items32() : std::vector<std::uint32_t>{};
        client.properties.takesFocusItself =
            std::find(names.begin(), names.end(), atoms.wmTakeFocus) != names.end();
    } else if (property == atoms.opacity) {
        // The full 32-bit range maps to 0 to 1: 0x7FFFFFFF gives about 0.5, a missing property
        // 1.0. The cast comes before the division, as integer division would give 0 for everything
        // below the maximum.
        client.opacity = value && value->firstItem32() ? double(*value->firstItem32()) / 0xFFFFFFFFu : 1.0;
    }
}

std::optional<X11Client> X11ClientReader::read(xcb_window_t window, std::uint32_t currentDesktop) {
    xcb_connection_t* c = connection_->connection();
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &clientEventMask);
    const X11SessionAtoms& atoms = *atoms_;
    // The order matters: values 0, 1 and 2 are picked out by index below, and those from 3 on go
    // through apply.
    const std::array<xcb_atom_t, 12> properties{
        atoms.netWmPid,    atoms.netWmName,   atoms.wmName,
        XCB_ATOM_WM_CLASS, atoms.windowType,  XCB_ATOM_WM_TRANSIENT_FOR,
        atoms.wmState,     atoms.netWmState,  atoms.netWmDesktop,
        atoms.opacity,     XCB_ATOM_WM_HINTS, atoms.wmProtocols};
    // All fifteen requests, twelve properties and three about the window, go out before the first
    // reply is awaited. Asking and waiting in turn would cost fifteen round trips.
    std::array<xcb_get_property_cookie_t, properties.size()> cookies;
    for (std::size_t index = 0; index < properties.size(); ++index) {
        cookies[index] = connection_->requestProperty(window, properties[index]);
    }
    const auto geometryCookie = xcb_get_geometry(c, window);
    // The geometry reply gives a position relative to the parent, which is the frame once a window
    // manager has reparented the window. A client at (1, 24) in a borderless frame at (100, 50)
    // has to be reported at (101, 74), so its own origin is translated to the root.
    const auto translateCookie = xcb_translate_coordinates(c, window, connection_->root(), 0, 0);
    const auto attributesCookie = xcb_get_window_attributes(c, window);

    X11Client client;
    client.window = window;
    std::array<std::optional<X11PropertyValue>, properties.size()> values;
    for (std::size_t index = 0; index < properties.size(); ++index) {
        values[index] = connection_->propertyReply(cookies[index]);
    }
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, translateCookie, nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    // Tested only after each reply has been fetched, since xcb would go on holding a reply nobody
    // collects. A window destroyed in the meantime shows up here as a null reply.
    if (!geometry || !origin || !attributes) {
        return std::nullopt;
    }
    // Set when the window is made; no event tells of a later change, which no program makes on a
    // managed window.
    client.properties.overrideRedirect = attributes->override_redirect != 0;
    client.properties.currentDesktop = currentDesktop;
    client.frame = Rect{{double(origin->dst_x), double(origin->dst_y)},
                        {double(geometry->width), double(geometry->height)}};
    // The legacy name first, so that _NET_WM_NAME overrides it without another read.
    client.title = values[2] ? values[2]->text() : std::string();
    if (values[1] && values[1]->format == 8) {
        client.title = values[1]->text();
    }
    // Starting at 3 leaves out the process property, resolved below, and both names, for which
    // apply could ask the server again.
    for (std::size_t index = 3; index < properties.size(); ++index) {
        apply(client, properties[index], values[index]);
    }
    client.clientProcess = resolveProcess(window, values[0], client.hasWindowManagerProcessIdentifier);
    // Comes last because it is handed the whole client, including the process found just above.
    client.processIdentifier = applications_->applicationOf(client);
    return client;
}

// Waits for the server, but sends both requests first and so pays for one round trip. The frame is
// put together as in read, and the two have to stay alike.
std::optional<Rect> X11ClientReader::readFrame(xcb_window_t window) {
    xcb_connection_t* c = connection_->connection();
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto translateCookie = xcb_translate_coordinates(c, window, connection_->root(), 0, 0);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, translateCookie, nullptr));
    if (!geometry || !origin) {
        return std::nullopt;
    }
    return Rect{{double(origin->dst_x), double(origin->dst_y)},
                {double(geometry->width), double(geometry->height)}};
}

// Tries the window's own property first and asks the server's X-Resource extension only if that
// gives no usable number. `fromProperty` becomes true only in the first case, so a caller can tell
// a claimed process from one the server reported.
ProcessIdentifier X11ClientReader::resolveProcess(xcb_window_t window,
                                                  const std::optional<X11PropertyValue>& wmPid,
                                                  bool& fromProperty) {
    fromProperty = false;
    if (wmPid) {
        // Accepts 1 to 0x7FFFFFFE. A value such as 0xFFFFFFFF, which would be -1 as a signed
        // 32-bit number, falls through to the server's answer.
        if (const auto pid = wmPid->firstItem32(); pid && *pid > 0 && *pid < 0x7FFFFFFF) {
            fromProperty = true;
            return static_cast<ProcessIdentifier>(*pid);
        }
    }
    xcb_connection_t* c = connection_->connection();
    // The connection owns this data, so unlike the replies it is neither wrapped nor freed.
    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(c, &xcb_res_id);
    if (resource && resource->present) {
        // Any resource id stands for the client that created it, so the window itself serves to
        // name the client.
        xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        XcbReply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &query), nullptr));
        connection_->noteSynchronousReply();
        if (reply) {
            for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
                 xcb_res_client_id_value_next(&ids)) {
                // Bound by reference because the value lies directly behind this header in the
                // reply buffer, where a copy would not have it. The length counts bytes, and a
                // process number needs four.
                const auto& [client, length] = *ids.data;
                if ((client.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && length >= 4) {
                    const std::uint32_t pid = *xcb_res_client_id_value_value(ids.data);
                    if (pid > 0 && pid < 0x7FFFFFFF) {
                        return static_cast<ProcessIdentifier>(pid);
                    }
                }
            }
        }
    }
    return 0; // a remote client without _NET_WM_PID
}

} // namespace wendlo
