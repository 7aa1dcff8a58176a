#include "platform/x11/X11Session.h"

#include "platform/Logging.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unistd.h>
#include <xcb/res.h>

namespace wendlo {

namespace {

const Logger log{LogCategory::lifecycle};
const Logger activationLog{LogCategory::windowActivation};

constexpr xcb_window_t noWindow = 0;
constexpr xcb_atom_t noAtom = 0;
constexpr std::uint32_t clientEventMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr std::uint32_t sourceIndicationPager = 2;
constexpr std::uint32_t iconicState = 3;
// Above every process id Linux hands out (at most 2^22), so that no application identifier of a
// class is ever taken for a process.
constexpr ProcessIdentifier firstClassApplicationIdentifier = 0x40000000;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace

struct X11Session::Atoms {
    xcb_atom_t clientList, clientListStacking, activeWindow, currentDesktop, supportingWmCheck, supported,
        wmName, utf8String, netWmName, netWmPid, wmState, netWmState, stateHidden, stateModal,
        stateSkipTaskbar, netWmDesktop, opacity, windowType, changeState, restackWindow, wmProtocols,
        wmTakeFocus;
    std::vector<std::pair<xcb_atom_t, X11WindowType>> types;

    explicit Atoms(X11Connection& connection) {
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
        for (std::size_t index = 0; index < names.size(); ++index) {
            cookies[index] = xcb_intern_atom(
                connection.connection(), 0,
                static_cast<std::uint16_t>(std::char_traits<char>::length(names[index])), names[index]);
        }
        std::array<xcb_atom_t, names.size()> atoms{};
        for (std::size_t index = 0; index < names.size(); ++index) {
            XcbReply<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(connection.connection(), cookies[index], nullptr));
            atoms[index] = reply ? reply->atom : noAtom;
        }
        std::size_t next = 0;
        for (xcb_atom_t* field :
             {&clientList, &clientListStacking, &activeWindow, &currentDesktop,   &supportingWmCheck,
              &supported,  &utf8String,         &netWmName,    &netWmPid,         &wmState,
              &netWmState, &stateHidden,        &stateModal,   &stateSkipTaskbar, &netWmDesktop,
              &opacity,    &windowType,         &changeState,  &restackWindow,    &wmProtocols,
              &wmTakeFocus}) {
            *field = atoms[next++];
        }
        wmName = XCB_ATOM_WM_NAME;
        using Type = X11WindowType;
        for (Type type : {Type::normal, Type::dialog, Type::utility, Type::toolbar, Type::menu, Type::menu,
                          Type::menu, Type::splash, Type::dock, Type::desktop, Type::notification,
                          Type::tooltip, Type::menu, Type::other}) {
            types.emplace_back(atoms[next++], type);
        }
    }
};

std::shared_ptr<X11Session> X11Session::open(const std::string& displayName) {
    auto connection = X11Connection::open(displayName);
    return connection ? make(std::move(connection)) : nullptr;
}

std::shared_ptr<X11Session> X11Session::make(std::shared_ptr<X11Connection> connection) {
    auto session = std::make_shared<X11Session>(ConstructionKey(), std::move(connection));
    session->start();
    return session;
}

X11Session::X11Session(ConstructionKey, std::shared_ptr<X11Connection> connection)
    : connection_(std::move(connection)),
      ownApplicationIdentifier_(static_cast<ProcessIdentifier>(::getpid())),
      nextApplicationIdentifier_(firstClassApplicationIdentifier),
      atoms_(std::make_shared<Atoms>(*connection_)) {
    adoptOwnConnection(connection_->connection());
}

void X11Session::adoptOwnConnection(xcb_connection_t* connection) {
    ownResourceBases_.push_back(xcb_get_setup(connection)->resource_id_base);
}

std::uint32_t X11Session::resourceBaseOf(xcb_window_t window) const {
    return window & ~xcb_get_setup(connection_->connection())->resource_id_mask;
}

bool X11Session::isOwnWindow(xcb_window_t window) const {
    return std::find(ownResourceBases_.begin(), ownResourceBases_.end(), resourceBaseOf(window)) !=
           ownResourceBases_.end();
}

ProcessIdentifier X11Session::applicationOf(const X11Client& client) {
    if (isOwnWindow(client.window)) {
        return ownApplicationIdentifier_;
    }
    // Separately started processes of one program (two xterms) are one application; two programs
    // that share a process are two.
    std::string key;
    if (!client.className.empty() || !client.instanceName.empty()) {
        key = "class " + (client.className.empty() ? client.instanceName : client.className);
    } else if (client.clientProcess > 0) {
        key = "process " + std::to_string(client.clientProcess);
    } else {
        key = "connection " + std::to_string(resourceBaseOf(client.window));
    }
    const auto [entry, added] = applicationByKey_.try_emplace(std::move(key), nextApplicationIdentifier_);
    if (added) {
        ++nextApplicationIdentifier_;
    }
    return entry->second;
}

bool X11Session::applicationHasWindows(ProcessIdentifier applicationIdentifier) const {
    const auto ofApplication = [applicationIdentifier](const auto& entry) {
        return entry.second.processIdentifier == applicationIdentifier;
    };
    return std::any_of(clients_.begin(), clients_.end(), ofApplication) ||
           std::any_of(withdrawn_.begin(), withdrawn_.end(), ofApplication);
}

void X11Session::start() {
    eventSubscription_ =
        connection_->observeEvents([weakSession = weak_from_this()](const xcb_generic_event_t& event) {
            if (auto session = weakSession.lock()) {
                session->handleEvent(event);
            }
        });
    const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_->connection(), connection_->root(), XCB_CW_EVENT_MASK,
                                 &rootMask);
    readWindowManager();
    const auto current = connection_->property(connection_->root(), atoms_->currentDesktop);
    currentDesktop_ = current ? current->firstItem32().value_or(0) : 0;
    auto stacking = connection_->property(connection_->root(), atoms_->clientListStacking);
    if (!stacking) {
        stacking = connection_->property(connection_->root(), atoms_->clientList);
    }
    applyClientList(stacking ? stacking->items32() : std::vector<std::uint32_t>{});
    const auto active = connection_->property(connection_->root(), atoms_->activeWindow);
    applyActiveWindow(active ? active->firstItem32().value_or(noWindow) : noWindow);
    connection_->flush();
}

void X11Session::readWindowManager() {
    windowManagerCheck_ = noWindow;
    windowManagerName_.clear();
    const auto check = connection_->property(connection_->root(), atoms_->supportingWmCheck);
    const xcb_window_t window = check ? check->firstItem32().value_or(noWindow) : noWindow;
    if (window == noWindow) {
        return;
    }
    // The check window must point at itself, or it is a stale one of a window manager that is gone.
    const auto self = connection_->property(window, atoms_->supportingWmCheck);
    if (!self || self->firstItem32() != window) {
        return;
    }
    windowManagerCheck_ = window;
    if (const auto name = connection_->property(window, atoms_->netWmName)) {
        windowManagerName_ = name->text();
    }
    const auto supported = connection_->property(connection_->root(), atoms_->supported);
    supported_ = supported ? supported->items32() : std::vector<std::uint32_t>{};
}

bool X11Session::windowManagerSupports(std::string_view atomName) const {
    const xcb_atom_t atom = connection_->atom(atomName);
    return atom != noAtom && std::find(supported_.begin(), supported_.end(), atom) != supported_.end();
}

std::vector<const X11Client*> X11Session::clientsFrontToBack() const {
    std::vector<const X11Client*> clients;
    clients.reserve(stackingBottomToTop_.size());
    for (auto window = stackingBottomToTop_.rbegin(); window != stackingBottomToTop_.rend(); ++window) {
        if (auto found = clients_.find(*window); found != clients_.end()) {
            clients.push_back(&found->second);
        }
    }
    return clients;
}

const X11Client* X11Session::client(xcb_window_t window) const {
    const auto found = clients_.find(window);
    return found == clients_.end() ? nullptr : &found->second;
}

std::optional<xcb_window_t> X11Session::mainWindowOf(ProcessIdentifier processIdentifier) const {
    if (auto main = mainWindowByProcess_.find(processIdentifier); main != mainWindowByProcess_.end()) {
        if (const X11Client* known = client(main->second);
            known && known->processIdentifier == processIdentifier) {
            return main->second;
        }
    }
    for (const X11Client* candidate : clientsFrontToBack()) {
        if (candidate->processIdentifier == processIdentifier) {
            return candidate->window;
        }
    }
    return std::nullopt;
}

bool X11Session::isOnScreen(const X11Client& client) const {
    return client.classification().isOnScreen;
}

void X11Session::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        lastServerTime_ = notify.time;
        if (notify.window == connection_->root()) {
            handleRootProperty(notify.atom);
        } else if (clients_.contains(notify.window)) {
            handleClientProperty(notify.window, notify.atom);
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
        if (std::erase(ownWindowsToUnmapOnceMapped_, window) > 0) {
            unmapOwnWindow(window);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        auto found = clients_.find(notify.window);
        if (found == clients_.end()) {
            break;
        }
        if (event.response_type & 0x80) {
            // Sent by the window manager: root coordinates of the client area.
            found->second.frame =
                Rect{{double(notify.x), double(notify.y)}, {double(notify.width), double(notify.height)}};
            ++generation_;
        } else {
            refreshFrame(notify.window);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        // At once rather than at the next client list: the server may hand the id to a new window
        // before the window manager's list says this one is gone.
        const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (auto found = clients_.find(notify.window); found != clients_.end()) {
            const X11Client gone = std::move(found->second);
            clients_.erase(found);
            std::erase(stackingBottomToTop_, notify.window);
            forgetClient(gone, X11SessionChange::Kind::clientRemoved);
        } else if (auto left = withdrawn_.find(notify.window); left != withdrawn_.end()) {
            const X11Client gone = std::move(left->second);
            withdrawn_.erase(left);
            forgetClient(gone, X11SessionChange::Kind::clientRemoved);
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (clients_.contains(notify.window)) {
            refreshFrame(notify.window);
        }
        break;
    }
    default:
        break;
    }
}

void X11Session::handleRootProperty(xcb_atom_t property) {
    if (property == atoms_->clientListStacking || property == atoms_->activeWindow ||
        property == atoms_->currentDesktop ||
        (property == atoms_->clientList && atoms_->clientListStacking == noAtom)) {
        refreshRootProperty(property);
    } else if (property == atoms_->supportingWmCheck) {
        readWindowManager();
        ++generation_;
    }
}

void X11Session::refreshRootProperty(xcb_atom_t property) {
    connection_->propertyAsync(connection_->root(), property)
        .whenComplete(
            [weakSession = weak_from_this(), property](const std::optional<X11PropertyValue>& value) {
                auto session = weakSession.lock();
                if (!session) {
                    return;
                }
                if (property == session->atoms_->activeWindow) {
                    session->applyActiveWindow(value ? value->firstItem32().value_or(noWindow) : noWindow);
                } else if (property == session->atoms_->currentDesktop) {
                    session->applyCurrentDesktop(value ? value->firstItem32().value_or(0) : 0);
                } else {
                    session->applyClientList(value ? value->items32() : std::vector<std::uint32_t>{});
                }
            });
}

void X11Session::handleClientProperty(xcb_window_t window, xcb_atom_t property) {
    const Atoms& atoms = *atoms_;
    const bool interesting =
        property == atoms.netWmName || property == atoms.wmName || property == XCB_ATOM_WM_CLASS ||
        property == atoms.windowType || property == XCB_ATOM_WM_TRANSIENT_FOR || property == atoms.wmState ||
        property == atoms.netWmState || property == atoms.netWmDesktop || property == atoms.opacity ||
        property == atoms.netWmPid || property == XCB_ATOM_WM_HINTS || property == atoms.wmProtocols;
    if (!interesting) {
        return;
    }
    connection_->propertyAsync(window, property)
        .whenComplete([weakSession = weak_from_this(), window,
                       property](const std::optional<X11PropertyValue>& value) {
            auto session = weakSession.lock();
            if (!session) {
                return;
            }
            auto found = session->clients_.find(window);
            if (found == session->clients_.end()) {
                return;
            }
            X11Client& client = found->second;
            const bool wasMinimized = client.isMinimized();
            const std::string title = client.title;
            session->applyClientProperty(client, property, value);
            ++session->generation_;
            if (client.isMinimized() != wasMinimized) {
                session->report({X11SessionChange::Kind::minimizedChanged, window, client.processIdentifier});
            }
            if (client.title != title) {
                session->report({X11SessionChange::Kind::titleChanged, window, client.processIdentifier});
            }
        });
}

void X11Session::applyClientProperty(X11Client& client, xcb_atom_t property,
                                     const std::optional<X11PropertyValue>& value) {
    const Atoms& atoms = *atoms_;
    if (property == atoms.netWmName) {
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
        const auto names = value ? value->texts() : std::vector<std::string>{};
        client.instanceName = names.size() > 0 ? names[0] : std::string();
        client.className = names.size() > 1 ? names[1] : std::string();
    } else if (property == atoms.windowType) {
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
        client.properties.managedState =
            managedStateFromProperty(value ? value->firstItem32().value_or(0) : 0);
    } else if (property == atoms.netWmState) {
        const auto states = value ? value->items32() : std::vector<std::uint32_t>{};
        const auto has = [&](xcb_atom_t state) {
            return std::find(states.begin(), states.end(), state) != states.end();
        };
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
        client.opacity = value && value->firstItem32() ? double(*value->firstItem32()) / 0xFFFFFFFFu : 1.0;
    }
}

std::optional<X11Client> X11Session::readClient(xcb_window_t window) {
    xcb_connection_t* c = connection_->connection();
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &clientEventMask);
    const Atoms& atoms = *atoms_;
    const std::array<xcb_atom_t, 12> properties{
        atoms.netWmPid,    atoms.netWmName,   atoms.wmName,
        XCB_ATOM_WM_CLASS, atoms.windowType,  XCB_ATOM_WM_TRANSIENT_FOR,
        atoms.wmState,     atoms.netWmState,  atoms.netWmDesktop,
        atoms.opacity,     XCB_ATOM_WM_HINTS, atoms.wmProtocols};
    std::array<xcb_get_property_cookie_t, properties.size()> cookies;
    for (std::size_t index = 0; index < properties.size(); ++index) {
        cookies[index] = connection_->requestProperty(window, properties[index]);
    }
    const auto geometryCookie = xcb_get_geometry(c, window);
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
    if (!geometry || !origin || !attributes) {
        return std::nullopt;
    }
    // Set when the window is made; no event tells of a later change, which no program makes on a
    // managed window.
    client.properties.overrideRedirect = attributes->override_redirect != 0;
    client.properties.currentDesktop = currentDesktop_;
    client.frame = Rect{{double(origin->dst_x), double(origin->dst_y)},
                        {double(geometry->width), double(geometry->height)}};
    // The legacy name first, so that _NET_WM_NAME overrides it without another read.
    client.title = values[2] ? values[2]->text() : std::string();
    if (values[1] && values[1]->format == 8) {
        client.title = values[1]->text();
    }
    for (std::size_t index = 3; index < properties.size(); ++index) {
        applyClientProperty(client, properties[index], values[index]);
    }
    client.clientProcess = resolveProcess(window, values[0], client.hasWindowManagerProcessIdentifier);
    client.processIdentifier = applicationOf(client);
    return client;
}

void X11Session::refreshFrame(xcb_window_t window) {
    xcb_connection_t* c = connection_->connection();
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto translateCookie = xcb_translate_coordinates(c, window, connection_->root(), 0, 0);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, translateCookie, nullptr));
    auto found = clients_.find(window);
    if (geometry && origin && found != clients_.end()) {
        found->second.frame = Rect{{double(origin->dst_x), double(origin->dst_y)},
                                   {double(geometry->width), double(geometry->height)}};
        ++generation_;
    }
}

ProcessIdentifier X11Session::resolveProcess(xcb_window_t window,
                                             const std::optional<X11PropertyValue>& wmPid,
                                             bool& fromProperty) {
    fromProperty = false;
    if (wmPid) {
        if (const auto pid = wmPid->firstItem32(); pid && *pid > 0 && *pid < 0x7FFFFFFF) {
            fromProperty = true;
            return static_cast<ProcessIdentifier>(*pid);
        }
    }
    xcb_connection_t* c = connection_->connection();
    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(c, &xcb_res_id);
    if (resource && resource->present) {
        xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        XcbReply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &query), nullptr));
        connection_->noteSynchronousReply();
        if (reply) {
            for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
                 xcb_res_client_id_value_next(&ids)) {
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

void X11Session::applyClientList(const std::vector<std::uint32_t>& stacking) {
    std::vector<xcb_window_t> added;
    for (const std::uint32_t window : stacking) {
        if (!clients_.contains(window)) {
            added.push_back(window);
        }
    }
    // Not destroyed (that is handled as it happens): a window leaving the list lives on, withdrawn.
    std::vector<X11Client> withdrawn;
    for (auto entry = clients_.begin(); entry != clients_.end();) {
        if (std::find(stacking.begin(), stacking.end(), entry->first) == stacking.end()) {
            withdrawn.push_back(entry->second);
            withdrawn_.insert_or_assign(entry->first, std::move(entry->second));
            entry = clients_.erase(entry);
        } else {
            ++entry;
        }
    }
    // A list can still name a window whose destruction was already handled; it is not read back in.
    std::erase_if(added, [this](xcb_window_t window) {
        withdrawn_.erase(window);
        std::optional<X11Client> client = readClient(window);
        if (client) {
            clients_.emplace(window, std::move(*client));
        }
        return !client;
    });
    const bool reordered = stackingBottomToTop_ != stacking;
    stackingBottomToTop_.assign(stacking.begin(), stacking.end());
    ++generation_;
    for (const X11Client& left : withdrawn) {
        forgetClient(left, X11SessionChange::Kind::clientWithdrawn);
    }
    for (const xcb_window_t window : added) {
        if (const X11Client* known = client(window)) {
            report({X11SessionChange::Kind::clientAdded, window, known->processIdentifier});
        }
    }
    if (reordered) {
        report({X11SessionChange::Kind::stackingChanged});
    }
}

void X11Session::forgetClient(const X11Client& gone, X11SessionChange::Kind how) {
    if (auto main = mainWindowByProcess_.find(gone.processIdentifier);
        main != mainWindowByProcess_.end() && main->second == gone.window) {
        mainWindowByProcess_.erase(main);
    }
    ++generation_;
    report({how, gone.window, gone.processIdentifier});
}

void X11Session::applyActiveWindow(xcb_window_t window) {
    if (window == activeWindow_) {
        return;
    }
    const xcb_window_t previous = activeWindow_;
    const X11Client* before = client(previous);
    const ProcessIdentifier previousProcess = before ? before->processIdentifier : 0;
    activeWindow_ = window;
    // A window manager that clears the active window and gives the focus back to the window that had
    // it last (openbox under load) has not told where the focus went.
    if (window != noWindow && window != activationCheckFocusBefore_) {
        openActivationCheck_ = 0;
    }
    if (window != noWindow) {
        lastFocusedWindow_ = window;
    }
    if (awaitedActivation_ != noWindow && focusIsWithin(awaitedActivation_)) {
        settleActivation();
    }
    const X11Client* now = client(window);
    if (now) {
        mainWindowByProcess_[now->processIdentifier] = window;
    }
    ++generation_;
    report({X11SessionChange::Kind::activeWindowChanged, window, now ? now->processIdentifier : 0, previous,
            previousProcess});
}

void X11Session::requestActivation(xcb_window_t window) {
    if (const X11Client* known = client(window)) {
        mainWindowByProcess_[known->processIdentifier] = window;
    }
    const xcb_timestamp_t time = requestTime();
    if (const X11Client* known = client(window); known && known->classification().isOnAnotherDesktop) {
        switchToDesktopOf(*known, time);
    }
    connection_->sendRootMessage(window, atoms_->activeWindow, sourceIndicationPager, time, activeWindow_);
    // One activation asks more than once (the window, then its application): one check for them all.
    const bool checkOpenForWindow = openActivationCheck_ != 0 && activationCheckWindow_ == window;
    if (runLoop_ && !checkOpenForWindow) {
        openActivationCheck_ = ++activationChecks_;
        activationCheckWindow_ = window;
        activationCheckFocusBefore_ = lastFocusedWindow_;
        runLoop_->dispatchAfter(activationFollowUpDelay,
                                [weakSession = weak_from_this(), window, check = openActivationCheck_] {
                                    if (auto session = weakSession.lock()) {
                                        session->followUpActivation(window, check);
                                    }
                                });
    }
    if (window == activeWindow_ || !runLoop_) {
        return;
    }
    awaitedActivation_ = window;
    runLoop_->dispatchAfter(activationSettleLimit,
                            [weakSession = weak_from_this(), request = ++activationRequests_] {
                                auto session = weakSession.lock();
                                if (session && session->activationRequests_ == request) {
                                    session->settleActivation();
                                }
                            });
}

void X11Session::mapOwnWindowOnTop(xcb_window_t window) {
    // An unmapped window keeps its place in the stack, under whatever was raised since.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_->connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(connection_->connection(), window);
    connection_->flush();
}

void X11Session::unmapOwnWindow(xcb_window_t window) {
    xcb_unmap_window(connection_->connection(), window);
    connection_->flush();
}

void X11Session::unmapOwnWindowOnceMapped(xcb_window_t window) {
    xcb_connection_t* c = connection_->connection();
    // Selected before the state is read: a map after the read is then reported to this connection.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    connection_->noteSynchronousReply();
    if (!attributes) {
        return;
    }
    if (attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
        unmapOwnWindow(window);
        return;
    }
    ownWindowsToUnmapOnceMapped_.push_back(window);
}

void X11Session::whenActivationSettles(std::function<void()> action) {
    if (awaitedActivation_ == XCB_WINDOW_NONE) {
        action();
        return;
    }
    afterActivation_.push_back(std::move(action));
}

void X11Session::settleActivation() {
    awaitedActivation_ = XCB_WINDOW_NONE;
    // An action may ask again (and so wait for a newer request): it sees a fresh list.
    std::vector<std::function<void()>> actions = std::move(afterActivation_);
    afterActivation_.clear();
    for (const std::function<void()>& action : actions) {
        action();
    }
}

void X11Session::setUserInput(std::function<xcb_timestamp_t()> latestUserInputTime,
                              std::shared_ptr<RunLoop> runLoop) {
    latestUserInputTime_ = std::move(latestUserInputTime);
    runLoop_ = std::move(runLoop);
}

void X11Session::followUpActivation(xcb_window_t window, std::uint64_t check) {
    ++activationChecksDue_;
    if (check != openActivationCheck_ || focusIsWithin(window) || !client(window)) {
        return;
    }
    openActivationCheck_ = 0;
    if (client(window)->classification().takesNoInput) {
        activationLog.debug("window %u takes no input; raised without the focus",
                            static_cast<std::uint32_t>(window));
        return;
    }
    constexpr std::uint32_t addState = 1;
    constexpr std::uint32_t sourceApplication = 1;
    connection_->sendRootMessage(window, connection_->atom("_NET_WM_STATE"), addState,
                                 connection_->atom("_NET_WM_STATE_DEMANDS_ATTENTION"), 0, sourceApplication);
    activationLog.error("window %u did not become active within 200 ms; marked as demanding attention",
                        static_cast<std::uint32_t>(window));
}

xcb_timestamp_t X11Session::requestTime() const {
    if (latestUserInputTime_) {
        if (const xcb_timestamp_t input = latestUserInputTime_(); input != XCB_CURRENT_TIME) {
            return input;
        }
    }
    return lastServerTime_;
}

void X11Session::switchToDesktopOf(const X11Client& client, xcb_timestamp_t time) {
    // The window manager handles its messages in order: the activation that follows finds the
    // window on the current desktop.
    connection_->sendRootMessage(connection_->root(), atoms_->currentDesktop, client.properties.desktop,
                                 time);
}

void X11Session::applyCurrentDesktop(std::uint32_t desktop) {
    currentDesktop_ = desktop;
    for (auto& [window, client] : clients_) {
        client.properties.currentDesktop = desktop;
    }
    ++generation_;
    report({X11SessionChange::Kind::stackingChanged});
}

bool X11Session::focusIsWithin(xcb_window_t window) const {
    xcb_window_t focused = activeWindow_;
    // A chain of dialogs is short; the bound only guards against a loop of transients.
    for (int depth = 0; depth < 8 && focused != noWindow; ++depth) {
        if (focused == window) {
            return true;
        }
        const X11Client* dialog = client(focused);
        focused = dialog ? dialog->properties.transientFor : noWindow;
    }
    return false;
}

void X11Session::requestMinimize(xcb_window_t window) {
    connection_->sendRootMessage(window, atoms_->changeState, iconicState);
}

void X11Session::requestRaise(xcb_window_t window) {
    // A window raised while its desktop is hidden can be left without the focus by the activation
    // that follows (Xfwm4 then focuses another window of that desktop): its desktop comes first.
    if (const X11Client* known = client(window); known && known->classification().isOnAnotherDesktop) {
        switchToDesktopOf(*known, requestTime());
    }
    if (windowManagerSupports("_NET_RESTACK_WINDOW")) {
        connection_->sendRootMessage(window, atoms_->restackWindow, sourceIndicationPager, noWindow,
                                     XCB_STACK_MODE_ABOVE);
        return;
    }
    // Without the message the window manager still sees a stacking request of its client.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_->connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    connection_->flush();
}

void X11Session::report(const X11SessionChange& change) {
    changeObservers_.notify(change);
}

} // namespace wendlo
