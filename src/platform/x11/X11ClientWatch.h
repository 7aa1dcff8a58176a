#pragma once

#include "platform/x11/X11ClientModel.h"
#include "platform/x11/X11ClientReader.h"
#include "platform/x11/X11WindowManager.h"

#include <memory>

namespace wendlo {

// Keeps an X11ClientModel and the X11WindowManager current from the events of the adapters' own
// connection. Root properties (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW, _NET_CURRENT_DESKTOP)
// and client properties are re-read when they change, asynchronously; a client is read in full when
// it first appears in the client list; destructions, moves and reparenting are taken as they come.
// The model lags the server by the events not yet handled.
class X11ClientWatch : public std::enable_shared_from_this<X11ClientWatch> {
public:
    // Reads the window manager, the current desktop, the client list and the active window
    // (synchronously, so that the model is complete when this returns), then follows their changes.
    static std::shared_ptr<X11ClientWatch> start(std::shared_ptr<X11Connection> connection,
                                                 std::shared_ptr<const X11SessionAtoms> atoms,
                                                 std::shared_ptr<X11ClientReader> reader,
                                                 std::shared_ptr<X11ClientModel> model,
                                                 std::shared_ptr<X11WindowManager> windowManager);

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    X11ClientWatch(ConstructionKey, std::shared_ptr<X11Connection> connection,
                   std::shared_ptr<const X11SessionAtoms> atoms, std::shared_ptr<X11ClientReader> reader,
                   std::shared_ptr<X11ClientModel> model, std::shared_ptr<X11WindowManager> windowManager);

private:
    void begin();
    void handleEvent(const xcb_generic_event_t& event);
    void handleRootProperty(xcb_atom_t property);
    void refreshRootProperty(xcb_atom_t property);
    void refreshClientProperty(xcb_window_t window, xcb_atom_t property);
    void refreshFrame(xcb_window_t window);
    void applyClientList(const std::vector<std::uint32_t>& stacking);

    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<const X11SessionAtoms> atoms_;
    std::shared_ptr<X11ClientReader> reader_;
    std::shared_ptr<X11ClientModel> model_;
    std::shared_ptr<X11WindowManager> windowManager_;
    Subscription eventSubscription_;
};

} // namespace wendlo
