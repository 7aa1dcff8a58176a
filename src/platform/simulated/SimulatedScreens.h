#pragma once

#include "platform/Screens.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <memory>

namespace wendlo {

// The simulated desktop's screens and pointer. The main screen is the primary one (the simulation
// has no key window on another display).
class SimulatedScreens final : public Screens, public PointerLocation {
public:
    explicit SimulatedScreens(std::shared_ptr<const SimulatedDesktop> desktop)
        : desktop_(std::move(desktop)) {}

    std::vector<ScreenDescription> screens() const override;
    std::optional<ScreenDescription> mainScreen() const override;
    Point mouseLocation() const override { return desktop_->pointerLocation(); }

private:
    std::shared_ptr<const SimulatedDesktop> desktop_;
};

} // namespace wendlo
