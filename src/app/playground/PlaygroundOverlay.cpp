#include "app/playground/PlaygroundOverlay.h"

#include "overlay/views/QtOverlayPanelFactory.h"

namespace wendlo {

// The panel is placed in the simulated desktop's points, which on the person's screen are the same
// numbers: it shows where the Mac would show it, over the real screens.
void PlaygroundOverlay::configure(SimulatedPlatform& platform) {
    platform.services.overlayPanelFactory = qtOverlayPanelFactory(platform.workspace);
}

} // namespace wendlo
