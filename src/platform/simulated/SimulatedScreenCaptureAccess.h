#pragma once

#include "platform/ScreenCaptureAccess.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <memory>

namespace wendlo {

// The screen-capture checks over the desktop's grant. A request while the grant is missing shows the
// desktop's screen-recording prompt; the grant itself changes only when the user changes it.
class SimulatedScreenCaptureAccess final : public ScreenCaptureAccess {
public:
    explicit SimulatedScreenCaptureAccess(std::shared_ptr<SimulatedDesktop> desktop)
        : desktop_(std::move(desktop)) {}

    bool preflightScreenCaptureAccess() const override { return desktop_->isScreenRecordingGranted(); }
    bool requestScreenCaptureAccess() override {
        const bool granted = desktop_->isScreenRecordingGranted();
        if (!granted) {
            desktop_->showPermissionPrompt(SimulatedDesktop::PermissionPrompt::screenRecording);
        }
        return granted;
    }

private:
    std::shared_ptr<SimulatedDesktop> desktop_;
};

} // namespace wendlo
