#pragma once

#include "platform/SwitcherOverlayPanel.h"

#include <string>
#include <vector>

namespace wendlo {

// A panel that only remembers: its frame, whether it is ordered in, and every call in order
// ("setFrame 436,308 640x160", "orderFrontRegardless", "orderOut", "drawContentAhead"), for tests
// and the simulation.
class SimulatedSwitcherOverlayPanel final : public SwitcherOverlayPanel {
public:
    void setFrame(Rect frame, bool display) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void drawContentAhead() override;
    Rect frame() const override { return frame_; }
    bool isVisible() const override { return visible_; }

    const std::vector<std::string>& calls() const { return calls_; }
    int displayCount() const { return displayCount_; }

private:
    Rect frame_;
    bool visible_ = false;
    int displayCount_ = 0;
    std::vector<std::string> calls_;
};

} // namespace wendlo
