#pragma once

#include "switcher/SwitcherProtocols.h"

#include <memory>

namespace wendlo {

// Hands every call to the overlay and then to a follower that describes what was shown (the
// simulation's transcript). What is presented is the overlay's answer.
class ForwardingOverlayPresenter final : public SwitcherOverlayPresenting {
public:
    ForwardingOverlayPresenter(std::shared_ptr<SwitcherOverlayPresenting> overlay,
                               std::shared_ptr<SwitcherOverlayPresenting> follower)
        : overlay_(std::move(overlay)), follower_(std::move(follower)) {}

    bool isPresented() const override { return overlay_->isPresented(); }
    void presentSwitcher(SharedSwitchableWindows windows, std::ptrdiff_t selectedIndex) override {
        overlay_->presentSwitcher(windows, selectedIndex);
        follower_->presentSwitcher(std::move(windows), selectedIndex);
    }
    void updateSelection(std::ptrdiff_t selectedIndex) override {
        overlay_->updateSelection(selectedIndex);
        follower_->updateSelection(selectedIndex);
    }
    void presentLauncher(const LauncherOverlayPresentation& presentation) override {
        overlay_->presentLauncher(presentation);
        follower_->presentLauncher(presentation);
    }
    void dismiss() override {
        overlay_->dismiss();
        follower_->dismiss();
    }

private:
    std::shared_ptr<SwitcherOverlayPresenting> overlay_;
    std::shared_ptr<SwitcherOverlayPresenting> follower_;
};

} // namespace wendlo
