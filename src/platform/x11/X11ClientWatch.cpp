/*
 * Fills the model once with blocking reads, then keeps it current event by event. handleEvent
 * sorts the events: changed root and client properties are read again asynchronously and reach the
 * model when the answer arrives, while destructions are applied at once. A changed frame is taken
 * from the event or fetched with a blocking read. Handlers left with the connection hold the watch
 * weakly, so an answer that comes after its end is dropped.
 */
#include "platform/x11/X11ClientWatch.h"

namespace wendlo {

namespace {

constexpr xcb_window_t noWindow = 0;

} // namespace

std::shared_ptr<X11ClientWatch> X11ClientWatch::start(std::shared_ptr<X11Connection> connection,
                                                      std::shared_ptr<const X11SessionAtoms> atoms,
                                                      std::shared_ptr<X11ClientReader> reader,
                                                      std::shared_ptr<X11ClientModel> model,
                                                      std::shared_ptr<X11WindowManager> windowManager) {
    auto watch =
        std::make_shared<X11ClientWatch>(ConstructionKey(), std::move(connection), std::move(atoms),
                                         std::move(reader), std::move(model), std::move(windowManager));
    // Kept out of the constructor because begin calls weak_from_this, which yields an empty
    // pointer until make_shared has finished.
    watch->begin();
    return watch;
}

X11ClientWatch::X11ClientWatch(ConstructionKey, std::shared_ptr<X11Connection> connection,
                               std::shared_ptr<const X11SessionAtoms> atoms,
                               std::shared_ptr<X11ClientReader> reader, std::shared_ptr<X11ClientModel> model,
                               std::shared_ptr<X11WindowManager> windowManager)
    : connection_(std::move(connection)), atoms_(std::move(atoms)), reader_(std::move(reader)),
      model_(std::move(model)), windowManager_(std::move(windowManager)) {}

void X11ClientWatch::begin() {
    // A strong pointer here would form a cycle, as the watch owns the connection that calls the
    // handler, and neither would be released.
    eventSubscription_ =
        connection_->observeEvents([weakWatch = weak_from_this()](const xcb_generic_event_t& event) {
            if (auto watch = weakWatch.lock()) {
                watch->handleEvent(event);
            }
        });
    const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the reads below, so that a change made while they run still arrives as an
    // event. The request replaces this connection's whole event mask on the root, so another
    // selection made there through the same connection would be lost.
    xcb_change_window_attributes(connection_->connection(), connection_->root(), XCB_CW_EVENT_MASK,
                                 &rootMask);
    windowManager_->read();
    // The desktop has to be in the model before the client list, because applyClientList passes
    // the model's current desktop to each window's read.
    const auto current = connection_->property(connection_->root(), atoms_->currentDesktop);
    model_->applyCurrentDesktop(current ? current->firstItem32().value_or(0) : 0);
    auto stacking = connection_->property(connection_->root(), atoms_->clientListStacking);
    // _NET_CLIENT_LIST is ordered by when windows were first mapped, so with this fallback that
    // order stands in for the stacking.
    if (!stacking) {
        stacking = connection_->property(connection_->root(), atoms_->clientList);
    }
    applyClientList(stacking ? stacking->items32() : std::vector<std::uint32_t>{});
    // Read after the client list, so that the model has been given the clients before it is told
    // which is active.
    const auto active = connection_->property(connection_->root(), atoms_->activeWindow);
    model_->applyActiveWindow(active ? active->firstItem32().value_or(noWindow) : noWindow);
    connection_->flush();
}

void X11ClientWatch::handleEvent(const xcb_generic_event_t& event) {
    // The top bit marks an event sent by another client rather than made by the server. It is
    // masked off here so that both sorts reach the same case, and tested again for configure
    // events.
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window == connection_->root()) {
            handleRootProperty(notify.atom);
        } else if (model_->client(notify.window) && reader_->isClientProperty(notify.atom)) {
            refreshClientProperty(notify.window, notify.atom);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (!model_->client(notify.window)) {
            break;
        }
        if (event.response_type & 0x80) {
            // Sent by the window manager: root coordinates of the client area.
            model_->applyFrame(notify.window, Rect{{double(notify.x), double(notify.y)},
                                                   {double(notify.width), double(notify.height)}});
        } else {
            // A server-made event gives the position relative to the parent. For a framed client
            // that may be (1, 24) wherever the frame stands, so the root position is asked for.
            refreshFrame(notify.window);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // Passed on without first looking the client up, since the model also keeps withdrawn
        // windows that have to be forgotten.
        model_->applyDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        break;
    case XCB_REPARENT_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        // A new parent changes what the window's position is measured from, so the frame is read
        // anew.
        if (model_->client(notify.window)) {
            refreshFrame(notify.window);
        }
        break;
    }
    default:
        break;
    }
}

void X11ClientWatch::handleRootProperty(xcb_atom_t property) {
    if (property == atoms_->clientListStacking || property == atoms_->activeWindow ||
        property == atoms_->currentDesktop ||
        (property == atoms_->clientList && atoms_->clientListStacking == XCB_ATOM_NONE)) {
        refreshRootProperty(property);
    } else if (property == atoms_->supportingWmCheck) {
        // The new window manager is read before the generation is bumped, so a reader that sees
        // the new number does not cache the old state under it.
        windowManager_->read();
        model_->noteOtherChange();
    }
}

// The event names the property but carries no value. Of two quick changes, the first read may
// already return the second value, and the second read then repeats it.
void X11ClientWatch::refreshRootProperty(xcb_atom_t property) {
    connection_->propertyAsync(connection_->root(), property)
        .whenComplete([weakWatch = weak_from_this(), property](const std::optional<X11PropertyValue>& value) {
            auto watch = weakWatch.lock();
            if (!watch) {
                return;
            }
            if (property == watch->atoms_->activeWindow) {
                watch->model_->applyActiveWindow(value ? value->firstItem32().value_or(noWindow) : noWindow);
            } else if (property == watch->atoms_->currentDesktop) {
                watch->model_->applyCurrentDesktop(value ? value->firstItem32().value_or(0) : 0);
            } else {
                // What remains is one of the two client lists. A missing value counts as an empty
                // list, which withdraws the clients the model had listed.
                watch->applyClientList(value ? value->items32() : std::vector<std::uint32_t>{});
            }
        });
}

void X11ClientWatch::refreshClientProperty(xcb_window_t window, xcb_atom_t property) {
    connection_->propertyAsync(window, property)
        .whenComplete(
            [weakWatch = weak_from_this(), window, property](const std::optional<X11PropertyValue>& value) {
                // The window may have left the client list before the answer arrives; updateClient
                // then changes nothing.
                if (auto watch = weakWatch.lock()) {
                    watch->model_->updateClient(
                        window, [&](X11Client& client) { watch->reader_->apply(client, property, value); });
                }
            });
}

void X11ClientWatch::refreshFrame(xcb_window_t window) {
    // If the window is already gone the model keeps its last frame, and the destroy event removes
    // the client.
    if (const std::optional<Rect> frame = reader_->readFrame(window)) {
        model_->applyFrame(window, *frame);
    }
}

void X11ClientWatch::applyClientList(const std::vector<std::uint32_t>& stacking) {
    model_->applyClientList(
        stacking, [this](xcb_window_t window) { return reader_->read(window, model_->currentDesktop()); });
}

} // namespace wendlo
