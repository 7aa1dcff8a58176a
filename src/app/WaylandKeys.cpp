/*
 * Connects the event taps to their two sources of keys, the seat's keyboard and the gestures
 * handed over, and builds the overlay panel on the same kind of connection. The taps come first,
 * since the keyboard delivers into them; the engine is bound to them later, once a delegate
 * exists.
 */
#include "app/WaylandKeys.h"

#include "app/EngineInteraction.h"
#include "overlay/views/QtOverlayPanelFactory.h"
#include "overlay/views/SwitcherOverlayView.h"
#include "platform/wayland/WaylandLayerShellPanel.h"

namespace wendlo {

namespace {

const Logger log{LogCategory::shortcutInterception};

} // namespace

WaylandKeys WaylandKeys::open(const std::shared_ptr<WaylandConnection>& connection,
                              std::shared_ptr<RunLoop> runLoop) {
    WaylandKeys keys;
    // The keyboard below shares ownership of these taps, so they must exist before it is made.
    keys.eventTaps = std::make_shared<WaylandEventTapSystem>(std::move(runLoop));
    keys.seatKeyboard = std::make_unique<WaylandSeatKeyboard>(connection, keys.eventTaps);
    return keys;
}

SwitcherOverlayPanelFactory waylandOverlayPanelFactory(std::shared_ptr<WaylandConnection> connection,
                                                       std::shared_ptr<const Workspace> workspace) {
    return [connection = std::move(connection),
            workspace = std::move(workspace)](std::shared_ptr<const SwitcherOverlayViewModel> viewModel)
               -> std::shared_ptr<SwitcherOverlayPanel> {
        auto view = std::make_unique<SwitcherOverlayView>(viewModel, workspace);
        // Taken before the view is moved away: moving the unique_ptr leaves the view at the same
        // address, so the geometry callback can still reach it through this pointer.
        SwitcherOverlayView* content = view.get();
        warmOverlayContent(*content);
        return std::make_shared<WaylandLayerShellPanel>(
            WaylandLayerShellPanel::protocolsOf(connection), std::move(view),
            [content](Size panelSize, Rect visible) { content->setPanelGeometry(panelSize, visible); },
            WaylandLayerShellPanel::DisplayArea(),
            [viewModel](std::function<void()> changed) {
                // The view model's observers are told which property changed; the panel's callback
                // takes no argument, so a change of whichever property is passed on alike.
                return viewModel->observe(
                    [changed = std::move(changed)](SwitcherOverlayViewModel::Property) { changed(); });
            });
    };
}

void bindWaylandKeysToEngine(WaylandEventTapSystem& taps, const WendloApplicationDelegate& delegate) {
    taps.setInteractionOpen(engineInteractionOpen(delegate));
}

void performDesktopGesture(WaylandEventTapSystem& taps, const WendloApplicationDelegate& delegate,
                           DesktopGesture gesture) {
    log.debug("gesture %{public}s handed over", std::string(desktopGestureName(gesture)));
    // The preferences are read for each gesture, so a shortcut changed in the settings applies
    // from the next gesture on.
    taps.deliverShortcut(desktopGestureShortcut(gesture, delegate.preferencesStore()->preferences()));
}

} // namespace wendlo
