#pragma once

#include "platform/RunLoop.h"
#include "platform/x11/X11ActivationSettling.h"
#include "platform/x11/X11ApplicationIdentifiers.h"
#include "platform/x11/X11ClientModel.h"
#include "platform/x11/X11ClientWatch.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11WindowManager.h"
#include "platform/x11/X11WindowManagerRequests.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendlo {

// One X display as the adapters see it, over their own connection: the model of its managed clients
// (X11ClientModel, kept current by X11ClientWatch), the window manager and the requests made to it,
// how those requests settle, and the program's own windows. Each of those is a piece of its own; the
// session puts them together once and is what the adapters reach.
class X11Session {
public:
    // Nothing when the display cannot be reached.
    static std::shared_ptr<X11Session> open(const std::string& displayName = {});
    static std::shared_ptr<X11Session> make(std::shared_ptr<X11Connection> connection);

    X11Connection& connection() const { return *connection_; }
    const std::shared_ptr<X11Connection>& sharedConnection() const { return connection_; }

    // The client model (see X11ClientModel).
    std::vector<const X11Client*> clientsFrontToBack() const { return model_->clientsFrontToBack(); }
    const X11Client* client(xcb_window_t window) const { return model_->client(window); }
    xcb_window_t activeWindow() const { return model_->activeWindow(); }
    std::optional<xcb_window_t> mainWindowOf(ProcessIdentifier processIdentifier) const {
        return model_->mainWindowOf(processIdentifier);
    }
    bool isOnScreen(const X11Client& client) const { return client.classification().isOnScreen; }
    bool applicationHasWindows(ProcessIdentifier applicationIdentifier) const {
        return model_->applicationHasWindows(applicationIdentifier);
    }
    std::uint64_t generation() const { return model_->generation(); }
    [[nodiscard]] Subscription observeChanges(std::function<void(const X11SessionChange&)> handler) {
        return model_->observeChanges(std::move(handler));
    }

    // The application identifier of the program's own windows, and where they come from: this
    // session's connection and every connection adopted here (the toolkit's). Adopt a connection
    // before it makes windows (see X11ApplicationIdentifiers).
    ProcessIdentifier ownApplicationIdentifier() const { return applications_->ownApplicationIdentifier(); }
    void adoptOwnConnection(xcb_connection_t* connection);

    // The window manager, from _NET_SUPPORTING_WM_CHECK; empty without an EWMH window manager.
    bool hasWindowManager() const { return windowManager_->isPresent(); }
    const std::string& windowManagerName() const { return windowManager_->name(); }

    // Requests to the window manager (see X11WindowManagerRequests); an activation is followed as
    // X11ActivationSettling says, and its window is its application's main window from then on.
    void requestActivation(xcb_window_t window);
    void requestMinimize(xcb_window_t window) { requests_->requestMinimize(window); }
    void requestRaise(xcb_window_t window) { requests_->requestRaise(window); }
    // The user's input behind the requests (the server time of the key the program acts on, else
    // XCB_CURRENT_TIME), and the run loop their activations are followed on.
    void setUserInput(std::function<xcb_timestamp_t()> latestUserInputTime, std::shared_ptr<RunLoop> runLoop);
    void whenActivationSettles(std::function<void()> action) {
        settling_->whenActivationSettles(std::move(action));
    }
    std::uint64_t activationChecksDueForTesting() const { return settling_->activationChecksDueForTesting(); }

    // The program's own windows (see X11OwnWindows).
    void mapOwnWindowOnTop(xcb_window_t window) { ownWindows_->mapOnTop(window); }
    void unmapOwnWindow(xcb_window_t window) { ownWindows_->unmap(window); }
    void unmapOwnWindowOnceMapped(xcb_window_t window) { ownWindows_->unmapOnceMapped(window); }

    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };
    X11Session(ConstructionKey, std::shared_ptr<X11Connection> connection);

private:
    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<const X11SessionAtoms> atoms_;
    std::shared_ptr<X11ApplicationIdentifiers> applications_;
    std::shared_ptr<X11ClientModel> model_;
    std::shared_ptr<X11WindowManager> windowManager_;
    std::shared_ptr<X11WindowManagerRequests> requests_;
    std::shared_ptr<X11ActivationSettling> settling_;
    std::shared_ptr<X11OwnWindows> ownWindows_;
    std::shared_ptr<X11ClientWatch> watch_;
};

} // namespace wendlo
