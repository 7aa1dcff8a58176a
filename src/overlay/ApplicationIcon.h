#pragma once

#include "platform/Workspace.h"
#include "switcher/SwitcherRecords.h"

namespace wendlo {

// The icon a card shows for `window`, drawn `pixelSide` pixels wide: the window's own icon where
// windows carry one, else its running application's icon; when there is none (or it has no icon),
// the "macwindow" symbol; never null.
ImageReference applicationIcon(const SwitchableWindow& window, const Workspace& workspace, int pixelSide);

// A named system symbol: an image without pixels whose name the views draw.
ImageReference symbolImage(const std::string& name);

} // namespace wendlo
