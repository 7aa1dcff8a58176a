#pragma once

#include "platform/HeldShortcuts.h"
#include "platform/x11/X11EventTapSystem.h"

#include <functional>
#include <memory>
#include <string>

namespace wendlo {

// The shortcuts the event taps could not grab, with the window manager that holds them and its
// recipe to free them; told again after every grabbing that changed them.
class X11HeldShortcuts final : public HeldShortcuts {
public:
    X11HeldShortcuts(std::shared_ptr<X11EventTapSystem> eventTaps,
                     std::function<std::string()> windowManagerName);

    HeldShortcutsReport report() const override { return report_.get(); }
    void recheck() override;
    [[nodiscard]] Subscription observe(std::function<void(const HeldShortcutsReport&)> observer) override {
        return report_.observe(std::move(observer));
    }

    // Reads the taps' denied shortcuts again: called after each grabbing.
    void refresh();

private:
    std::weak_ptr<X11EventTapSystem> eventTaps_;
    std::function<std::string()> windowManagerName_;
    ObservableValue<HeldShortcutsReport> report_;
};

} // namespace wendlo
