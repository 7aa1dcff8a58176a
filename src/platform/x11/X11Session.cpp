/*
 * Builds the pieces of one display session around a single shared connection, and passes
 * activation requests and user input on to them. The pieces meet through shared pointers: the
 * requests, the settling and the watch are all given the same client model.
 */
#include "platform/x11/X11Session.h"

#include <unistd.h>

namespace wendlo {

std::shared_ptr<X11Session> X11Session::open(const std::string& displayName) {
    auto connection = X11Connection::open(displayName);
    return connection ? make(std::move(connection)) : nullptr;
}

std::shared_ptr<X11Session> X11Session::make(std::shared_ptr<X11Connection> connection) {
    return std::make_shared<X11Session>(ConstructionKey(), std::move(connection));
}

// Members are initialised in the order the header declares them, whatever the order here, so a
// piece must stay declared below those passed to it.
X11Session::X11Session(ConstructionKey, std::shared_ptr<X11Connection> connection)
    : connection_(std::move(connection)), atoms_(std::make_shared<X11SessionAtoms>(*connection_)),
      applications_(std::make_shared<X11ApplicationIdentifiers>(
          static_cast<ProcessIdentifier>(::getpid()),
          xcb_get_setup(connection_->connection())->resource_id_mask)),
      model_(std::make_shared<X11ClientModel>()),
      windowManager_(std::make_shared<X11WindowManager>(connection_, atoms_)),
      requests_(std::make_shared<X11WindowManagerRequests>(connection_, atoms_, model_, windowManager_)),
      settling_(X11ActivationSettling::make(model_,
                                            [weakRequests = std::weak_ptr(requests_)](xcb_window_t window) {
                                                // A weak reference, so the settling does not keep
                                                // the requests alive; the callback does nothing once
                                                // they are gone.
                                                if (auto requests = weakRequests.lock()) {
                                                    requests->requestAttention(window);
                                                }
                                            })),
      ownWindows_(std::make_shared<X11OwnWindows>(connection_)) {
    adoptOwnConnection(connection_->connection());
    // Last: the settling follows the focus from the first active window the watch reads.
    watch_ = X11ClientWatch::start(connection_, atoms_,
                                   std::make_shared<X11ClientReader>(connection_, atoms_, applications_),
                                   model_, windowManager_);
}

void X11Session::adoptOwnConnection(xcb_connection_t* connection) {
    // A window's id is its client's base plus bits within the mask: with base 0x2400000 and mask
    // 0x1fffff, window 0x2400007 belongs to that client.
    applications_->addOwnResourceBase(xcb_get_setup(connection)->resource_id_base);
}

void X11Session::requestActivation(xcb_window_t window) {
    // Noted before sending, so the settling, which shares the model, finds the request there.
    model_->noteActivationRequest(window);
    requests_->requestActivation(window);
    settling_->activationRequested(window);
}

void X11Session::setUserInput(std::function<xcb_timestamp_t()> latestUserInputTime,
                              std::shared_ptr<RunLoop> runLoop) {
    requests_->setLatestUserInputTime(std::move(latestUserInputTime));
    settling_->setRunLoop(std::move(runLoop));
}

} // namespace wendlo
