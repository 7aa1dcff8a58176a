#pragma once

#include "overlay/SwitcherOverlayCoordinator.h"
#include "platform/Workspace.h"
#include "platform/qt/QtOverlayPanel.h"

#include <memory>

namespace wendlo {

class SwitcherOverlayView;

// Builds the desktop's Qt panel (`makePanel`; by default `QtSwitcherOverlayPanel`, shown and hidden
// through Qt) with a `SwitcherOverlayView` as its content, and warms it: the native window is created
// and the view rendered once offscreen, so fonts and glyph caches are loaded before the first
// Option-Tab. Needs a QApplication.
SwitcherOverlayPanelFactory qtOverlayPanelFactory(std::shared_ptr<const Workspace> workspace,
                                                  QtOverlayPanel::DisplayArea displayArea = {},
                                                  QtOverlayPanel::CompositorQuery compositorActive = {},
                                                  QtOverlayPanel::Maker makePanel = {});

// Renders `content` once offscreen, with every text style, so that fonts and glyph caches are loaded
// before the first presentation: what the factory does for its panels, for a desktop's own panel.
void warmOverlayContent(SwitcherOverlayView& content);

// The view inside a panel made by that factory; null for any other panel.
SwitcherOverlayView* switcherOverlayViewOf(SwitcherOverlayPanel& panel);

} // namespace wendlo
