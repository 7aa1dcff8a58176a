#pragma once

#include "platform/AlertSound.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <memory>

namespace wendlo {

// The alert sound of the simulated desktop, which counts it (`SimulatedDesktop::beepCount`).
class SimulatedAlertSound final : public AlertSound {
public:
    explicit SimulatedAlertSound(std::shared_ptr<SimulatedDesktop> desktop) : desktop_(std::move(desktop)) {}
    void beep() override { desktop_->beep(); }

private:
    std::shared_ptr<SimulatedDesktop> desktop_;
};

} // namespace wendlo
