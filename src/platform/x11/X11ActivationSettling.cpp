#include "platform/x11/X11ActivationSettling.h"

#include "platform/Logging.h"

namespace wendlo {

namespace {

const Logger activationLog{LogCategory::windowActivation};

constexpr xcb_window_t noWindow = 0;

} // namespace

std::shared_ptr<X11ActivationSettling>
X11ActivationSettling::make(std::shared_ptr<X11ClientModel> model,
                            std::function<void(xcb_window_t)> requestAttention) {
    return std::make_shared<X11ActivationSettling>(ConstructionKey(), std::move(model),
                                                   std::move(requestAttention));
}

X11ActivationSettling::X11ActivationSettling(ConstructionKey, std::shared_ptr<X11ClientModel> model,
                                             std::function<void(xcb_window_t)> requestAttention)
    : model_(std::move(model)), requestAttention_(std::move(requestAttention)) {
    // The subscription ends with this object.
    modelSubscription_ = model_->observeChanges([this](const X11SessionChange& change) {
        if (change.kind == X11SessionChange::Kind::activeWindowChanged) {
            focusChanged(change.window);
        }
    });
}

void X11ActivationSettling::activationRequested(xcb_window_t window) {
    // One activation asks more than once (the window, then its application): one check for them all.
    const bool checkOpenForWindow = openActivationCheck_ != 0 && activationCheckWindow_ == window;
    if (runLoop_ && !checkOpenForWindow) {
        openActivationCheck_ = ++activationChecks_;
        activationCheckWindow_ = window;
        activationCheckFocusBefore_ = lastFocusedWindow_;
        runLoop_->dispatchAfter(activationFollowUpDelay,
                                [weakSettling = weak_from_this(), window, check = openActivationCheck_] {
                                    if (auto settling = weakSettling.lock()) {
                                        settling->followUpActivation(window, check);
                                    }
                                });
    }
    if (window == model_->activeWindow() || !runLoop_) {
        return;
    }
    awaitedActivation_ = window;
    runLoop_->dispatchAfter(activationSettleLimit,
                            [weakSettling = weak_from_this(), request = ++activationRequests_] {
                                auto settling = weakSettling.lock();
                                if (settling && settling->activationRequests_ == request) {
                                    settling->settleActivation();
                                }
                            });
}

void X11ActivationSettling::focusChanged(xcb_window_t window) {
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
}

void X11ActivationSettling::whenActivationSettles(std::function<void()> action) {
    if (awaitedActivation_ == noWindow) {
        action();
        return;
    }
    afterActivation_.push_back(std::move(action));
}

void X11ActivationSettling::settleActivation() {
    awaitedActivation_ = noWindow;
    // An action may ask again (and so wait for a newer request): it sees a fresh list.
    std::vector<std::function<void()>> actions = std::move(afterActivation_);
    afterActivation_.clear();
    for (const std::function<void()>& action : actions) {
        action();
    }
}

void X11ActivationSettling::followUpActivation(xcb_window_t window, std::uint64_t check) {
    ++activationChecksDue_;
    const X11Client* client = model_->client(window);
    if (check != openActivationCheck_ || focusIsWithin(window) || !client) {
        return;
    }
    openActivationCheck_ = 0;
    if (client->classification().takesNoInput) {
        activationLog.debug("window %u takes no input; raised without the focus",
                            static_cast<std::uint32_t>(window));
        return;
    }
    requestAttention_(window);
    activationLog.error("window %u did not become active within 200 ms; marked as demanding attention",
                        static_cast<std::uint32_t>(window));
}

bool X11ActivationSettling::focusIsWithin(xcb_window_t window) const {
    xcb_window_t focused = model_->activeWindow();
    // A chain of dialogs is short; the bound only guards against a loop of transients.
    for (int depth = 0; depth < 8 && focused != noWindow; ++depth) {
        if (focused == window) {
            return true;
        }
        const X11Client* dialog = model_->client(focused);
        focused = dialog ? dialog->properties.transientFor : noWindow;
    }
    return false;
}

} // namespace wendlo
