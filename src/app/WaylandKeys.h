#pragma once

#include "app/WendloApplicationDelegate.h"
#include "app/shell/DesktopGesture.h"
#include "overlay/SwitcherOverlayCoordinator.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandEventTapSystem.h"
#include "platform/wayland/WaylandSeatKeyboard.h"

#include <memory>

namespace wendlo {

// The keys of the program on a wlroots compositor: the event taps, fed by the seat's keyboard on the
// program's own connection (while the overlay panel has it) and by the gestures the compositor hands
// over (`wendlo --gesture`).
struct WaylandKeys {
    std::shared_ptr<WaylandEventTapSystem> eventTaps;
    std::unique_ptr<WaylandSeatKeyboard> seatKeyboard;

    static WaylandKeys open(const std::shared_ptr<WaylandConnection>& connection,
                            std::shared_ptr<RunLoop> runLoop);
};

// The overlay panel as a layer-shell surface of `connection`, with the program's own overlay view as
// its content, warmed as the Qt panel's is. Needs a QApplication.
SwitcherOverlayPanelFactory waylandOverlayPanelFactory(std::shared_ptr<WaylandConnection> connection,
                                                       std::shared_ptr<const Workspace> workspace);

// Tells the taps when the engine has an interaction open (a gesture without the keyboard then ends).
void bindWaylandKeysToEngine(WaylandEventTapSystem& taps, const WendloApplicationDelegate& delegate);

// A gesture handed over, played to the taps as its key with the engine's current preferences (the hold
// modifier and trigger key the person chose).
void performDesktopGesture(WaylandEventTapSystem& taps, const WendloApplicationDelegate& delegate,
                           DesktopGesture gesture);

} // namespace wendlo
