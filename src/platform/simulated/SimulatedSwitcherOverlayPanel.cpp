/*
 * Each call changes the remembered state and appends its text to the same log, so the log keeps
 * the order of calls across all four methods.
 */
#include "platform/simulated/SimulatedSwitcherOverlayPanel.h"

#include <cstdio>

namespace wendlo {

void SimulatedSwitcherOverlayPanel::setFrame(Rect frame, bool display) {
    frame_ = frame;
    if (display) {
        ++displayCount_;
    }
    char text[128];
    // %g drops trailing zeros: a width of 640.0 is logged as 640.
    std::snprintf(text, sizeof text, "setFrame %g,%g %gx%g", frame.origin.x, frame.origin.y, frame.size.width,
                  frame.size.height);
    calls_.emplace_back(text);
}

void SimulatedSwitcherOverlayPanel::orderFrontRegardless() {
    visible_ = true;
    calls_.emplace_back("orderFrontRegardless");
}

void SimulatedSwitcherOverlayPanel::orderOut() {
    visible_ = false;
    calls_.emplace_back("orderOut");
}

void SimulatedSwitcherOverlayPanel::drawContentAhead() {
    calls_.emplace_back("drawContentAhead");
}

} // namespace wendlo
