#pragma once

#include "platform/Workspace.h"
#include "switcher/SwitcherRecords.h"

namespace wendlo {

// The icon of the window's running application; when there is none (or it has no icon), the
// "macwindow" symbol; never null.
ImageReference applicationIcon(const SwitchableWindow& window, const Workspace& workspace);

// A named system symbol: an image without pixels whose name the views draw.
ImageReference symbolImage(const std::string& name);

} // namespace wendlo
