#pragma once

#include "platform/x11/X11NativeMappingFilter.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/X11SwitcherOverlayPanel.h"

#include <memory>

namespace wendlo {

// The X11 panel's window mapped and unmapped through the session's connection, hidden from the
// toolkit by a native mapping filter installed on the application for as long as this lives, and let
// go once the session has seen the activation that follows a dismissal settle. Needs a
// QCoreApplication. Once the session is gone, nothing is mapped and a window may go at once.
class X11SessionPanelWindowMapping final : public X11PanelWindowMapping {
public:
    explicit X11SessionPanelWindowMapping(std::weak_ptr<X11Session> session);
    ~X11SessionPanelWindowMapping() override;
    X11SessionPanelWindowMapping(const X11SessionPanelWindowMapping&) = delete;
    X11SessionPanelWindowMapping& operator=(const X11SessionPanelWindowMapping&) = delete;

    void mapOnTop(QWindow& window) override;
    void unmap(QWindow& window) override;
    void unmapOnceMapped(QWindow& window) override;
    void whenWindowMayGo(std::function<void()> hide) override;

private:
    // The session, with the window adopted by the filter; null once the session is gone.
    std::shared_ptr<X11Session> adopting(QWindow& window);

    std::weak_ptr<X11Session> session_;
    X11NativeMappingFilter filter_;
};

} // namespace wendlo
