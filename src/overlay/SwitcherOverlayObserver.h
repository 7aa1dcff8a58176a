#pragma once

#include "switcher/SwitcherProtocols.h"

#include <cstddef>

namespace wendlo {

// Told what the overlay coordinator presents, after the panel has it: the simulation's transcript
// writes it down, the switcher drawn ahead waits for the desktop to settle after a dismissal. A
// dismissal is told only when something was presented. An observer overrides what it needs.
class SwitcherOverlayObserver {
public:
    virtual ~SwitcherOverlayObserver() = default;
    virtual void switcherPresented(const SharedSwitchableWindows& /*windows*/,
                                   std::ptrdiff_t /*selectedIndex*/) {}
    virtual void selectionUpdated(std::ptrdiff_t /*selectedIndex*/) {}
    virtual void launcherPresented(const LauncherOverlayPresentation& /*presentation*/) {}
    virtual void dismissed() {}
};

} // namespace wendlo
