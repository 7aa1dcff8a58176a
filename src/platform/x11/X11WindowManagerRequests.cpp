#include "platform/x11/X11WindowManagerRequests.h"

namespace wendlo {

namespace {

constexpr std::uint32_t sourceIndicationPager = 2;
constexpr std::uint32_t iconicState = 3;

} // namespace

X11WindowManagerRequests::X11WindowManagerRequests(std::shared_ptr<X11Connection> connection,
                                                   std::shared_ptr<const X11SessionAtoms> atoms,
                                                   std::shared_ptr<const X11ClientModel> model,
                                                   std::shared_ptr<const X11WindowManager> windowManager)
    : connection_(std::move(connection)), atoms_(std::move(atoms)), model_(std::move(model)),
      windowManager_(std::move(windowManager)) {
    // The subscription ends with this object.
    eventSubscription_ = connection_->observeEvents([this](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            lastServerTime_ = reinterpret_cast<const xcb_property_notify_event_t&>(event).time;
        }
    });
}

void X11WindowManagerRequests::setLatestUserInputTime(std::function<xcb_timestamp_t()> latestUserInputTime) {
    latestUserInputTime_ = std::move(latestUserInputTime);
}

void X11WindowManagerRequests::requestActivation(xcb_window_t window) {
    const xcb_timestamp_t time = requestTime();
    if (const X11Client* known = model_->client(window);
        known && known->classification().isOnAnotherDesktop) {
        switchToDesktopOf(*known, time);
    }
    connection_->sendRootMessage(window, atoms_->activeWindow, sourceIndicationPager, time,
                                 model_->activeWindow());
}

void X11WindowManagerRequests::requestMinimize(xcb_window_t window) {
    connection_->sendRootMessage(window, atoms_->changeState, iconicState);
}

void X11WindowManagerRequests::requestRaise(xcb_window_t window) {
    // A window raised while its desktop is hidden can be left without the focus by the activation
    // that follows (Xfwm4 then focuses another window of that desktop): its desktop comes first.
    if (const X11Client* known = model_->client(window);
        known && known->classification().isOnAnotherDesktop) {
        switchToDesktopOf(*known, requestTime());
    }
    if (windowManager_->supports("_NET_RESTACK_WINDOW")) {
        connection_->sendRootMessage(window, atoms_->restackWindow, sourceIndicationPager, XCB_WINDOW_NONE,
                                     XCB_STACK_MODE_ABOVE);
        return;
    }
    // Without the message the window manager still sees a stacking request of its client.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_->connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    connection_->flush();
}

void X11WindowManagerRequests::requestAttention(xcb_window_t window) {
    constexpr std::uint32_t addState = 1;
    constexpr std::uint32_t sourceApplication = 1;
    connection_->sendRootMessage(window, connection_->atom("_NET_WM_STATE"), addState,
                                 connection_->atom("_NET_WM_STATE_DEMANDS_ATTENTION"), 0, sourceApplication);
}

xcb_timestamp_t X11WindowManagerRequests::requestTime() const {
    if (latestUserInputTime_) {
        if (const xcb_timestamp_t input = latestUserInputTime_(); input != XCB_CURRENT_TIME) {
            return input;
        }
    }
    return lastServerTime_;
}

void X11WindowManagerRequests::switchToDesktopOf(const X11Client& client, xcb_timestamp_t time) {
    // The window manager handles its messages in order: the activation that follows finds the
    // window on the current desktop.
    connection_->sendRootMessage(connection_->root(), atoms_->currentDesktop, client.properties.desktop,
                                 time);
}

} // namespace wendlo
